{ sum a rational formula of x = i / 1000 for i = 1 .. 3,000,000; the sum / 1000 is printed }
s := 0.0;
for i := 1 to 3000000 do begin
  x := i * 0.001;
  s := s + (x * x - 2.5 * x + 1.0) / (1.0 + x);
end;
Send(Trunc(s / 1000))
