// args: --max-memory 1
s := 'x';
for i := 1 to 2000000 do s := s + 'y';
Send('never')
// out: 
// err: RUNTIME ERROR: Memory limit of 1048576 bytes exceeded [line: 3, column: 33]
// exit: 2
