// args: --timeout 1
Send('looping');
while true do;
// out: 'looping'
// err: RUNTIME ERROR: The timeout interval of 1 second(s) elapsed! [line: 3, column: 14]
// exit: 2
