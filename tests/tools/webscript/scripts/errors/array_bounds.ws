SetArray(a, STRING, 3, 2);
a[2, 1] := 'ok';
Send(a[2, 1]);
Send(a[3, 0])
// out: 'ok'
// err: RUNTIME ERROR: Array index (3) out of bounds (dimension 1 has bounds [0..2]) [line: 4, column: 6]
// exit: 2
