{ count up to 20,000,000 in a while loop }
x := 0;
while x < 20000000 do x := x + 1;
Send(x)
