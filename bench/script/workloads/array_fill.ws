{ fill a 1000 x 1000 integer array with (i * j) mod 10, then sum it }
SetArray(a, INTEGER, 1000, 1000);
for i := 0 to 999 do
  for j := 0 to 999 do
    a[i, j] := (i * j) mod 10;
s := 0;
for i := 0 to 999 do
  for j := 0 to 999 do
    s := s + a[i, j];
Send(s)
