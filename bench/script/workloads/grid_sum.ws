{ a 500 x 500 integer grid: each inner cell becomes the sum of its four neighbours mod 100, 4 sweeps }
SetArray(g, INTEGER, 500, 500);
for i := 0 to 499 do
  for j := 0 to 499 do
    g[i, j] := (i + j) mod 7;
for k := 1 to 4 do
  for i := 1 to 498 do
    for j := 1 to 498 do
      g[i, j] := (g[i - 1, j] + g[i + 1, j] + g[i, j - 1] + g[i, j + 1]) mod 100;
s := 0;
for i := 0 to 499 do
  for j := 0 to 499 do
    s := s + g[i, j];
Send(s)
