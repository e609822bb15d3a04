{ The include folder is the script's own unless --include-path says otherwise. }
who := 'world';
{$I 'greeting'}
Send('!')
// out: 'hello world!'
