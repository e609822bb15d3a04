{ s := (s + i) mod 1000003 for i = 1 .. 10,000,000 }
s := 0;
for i := 1 to 10000000 do s := (s + i) mod 1000003;
Send(s)
