// args: --max-memory 1
s := 'ab';
while true do s := s + s
// out: 
// err: RUNTIME ERROR: Memory limit of 1048576 bytes exceeded [line: 3, column: 22]
// exit: 2
