{ take 1,000,000 three-letter pieces of a sentence with Copy and find an 'o' in each with Pos }
s := 'the quick brown fox jumps over the lazy dog';
n := 0;
for i := 1 to 1000000 do begin
  w := Copy(s, (i mod 40) + 1, 3);
  n := n + Pos('o', w);
end;
Send(n)
