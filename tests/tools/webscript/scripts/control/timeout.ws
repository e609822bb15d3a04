// args: --timeout 1
Send('looping');
while true do x := 1
// out: 'looping'
// err: RUNTIME ERROR: The timeout interval of 1 second(s) elapsed! [line: 3, column: 17]
// exit: 2
