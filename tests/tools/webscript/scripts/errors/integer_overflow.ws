x := 2147483647;
x := x + 1
// err: RUNTIME ERROR: Integer overflow [line: 2, column: 8]
// exit: 2
