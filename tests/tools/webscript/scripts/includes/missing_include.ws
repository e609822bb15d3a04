{$INCLUDE 'nowhere.txt'}
Send('never')
// err: Error: Include file "includes/nowhere.txt.vuz" not found! [line: 1, column: 11]
// exit: 1
