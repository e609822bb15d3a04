Send('a');
break
// out: 'a'
// err: Error: "break" outside a loop
// exit: 2
