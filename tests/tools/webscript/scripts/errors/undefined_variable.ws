Send(y)
// err: RUNTIME ERROR: Variable Y is not defined. [line: 1, column: 6]
// exit: 2
