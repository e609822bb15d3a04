SetArray(a, INTEGER, 3, 2);
for i := 0 to 2 do
  for j := 0 to 1 do
    a[i, j] := i * 10 + j;
Send(a[2, 1], ' ', length(a), ' ', Type(a));
SetArray(a, 4);
a[1, 3] := 5;
Send(' ', a[1, 3] + a[0, 1])
// out: '21 3 388 6'
