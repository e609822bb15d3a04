{ Each loop form once, counting the same way. }
for i := 1 to 3 do Send(i);
for i := 3 downto 1 do Send(i);
n := 0;
while n < 3 do begin inc(n); Send(n) end;
repeat dec(n); Send(n) until n = 0
// out: '123321123210'
