foo(1, 2);
x := 1;
x;
while x < 3 od inc(x);
Send(1, 2
// err: Error: Function FOO not found [line: 1, column: 1]
// err: Error: Invalid Instruction. [line: 3, column: 1]
// err: Error: DO expected. [line: 4, column: 13]
// err: Error: ")" expected. [line: 5, column: 9]
// exit: 1
