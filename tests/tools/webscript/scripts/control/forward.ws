Send('partial');
forward('see other')
// out: 'partial'
// err: Forwarded: see other [line: 2, column: 1]
// exit: 2
