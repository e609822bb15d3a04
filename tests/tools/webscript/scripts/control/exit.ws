Send('a');
for i := 1 to 3 do if i = 2 then exit else Send(i);
Send('never')
// out: 'a1'
