x := 1;
Send('before ');
x := 'a';
Send('after')
// out: 'before '
// err: RUNTIME ERROR: Variable X expects type INTEGER instead of type STRING. [line: 3, column: 3]
// exit: 2
