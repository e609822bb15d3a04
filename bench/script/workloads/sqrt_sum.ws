{ sum of Sqrt(i) for i = 1 .. 5,000,000; Sqrt takes a float, hence i * 1.0 }
s := 0.0;
for i := 1 to 5000000 do s := s + Sqrt(i * 1.0);
Send(Trunc(s / 1000))
