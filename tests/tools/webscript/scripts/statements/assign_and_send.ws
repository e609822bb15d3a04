x := 2 + 3 * 4;
s := 'It''s';
Send(s, ' ', x, ' ', 7 / 2, ' ', x > 10);
SendLn;
SendLn('done')
// out: 'It''s 14 3.5 -1'#13#10
// out: 'done'#13#10
