{ Both operands are constants: the division runs, and fails, while compiling. }
Send('never');
x := 5 div 0
// err: RUNTIME ERROR: Division by zero [line: 3, column: 8]
// exit: 1
