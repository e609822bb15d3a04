{ pairs (i, j) in 1..3000 x 1..3000 with (i * j) mod 7 = 0 }
n := 0;
for i := 1 to 3000 do
  for j := 1 to 3000 do
    if (i * j) mod 7 = 0 then n := n + 1;
Send(n)
