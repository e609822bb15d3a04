{ build 300,000 lines of text with + and IntToStr, summing their lengths }
total := 0;
for i := 1 to 300000 do begin
  line := 'row ' + IntToStr(i) + ': ' + IntToStr((i * 7) mod 1000) + ';';
  total := total + length(line);
end;
Send(total)
