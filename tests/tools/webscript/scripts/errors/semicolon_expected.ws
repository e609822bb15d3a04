Send('never');
x := 1
y := 2
// err: Error: ";" expected. [line: 3, column: 1]
// exit: 1
