{ append 'ab' to a string 1,000,000 times }
s := '';
for i := 1 to 1000000 do s := s + 'ab';
Send(length(s))
