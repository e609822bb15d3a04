{ add 100,000 lines in scrambled order to a sorted string list, then find
  each one (run with webscript --objects) }
L := TStringList.Create;
L.Sorted := true;
for i := 0 to 99999 do L.Add('k' + IntToStr((i * 7919) mod 100000));
n := 0;
j := 0;
for i := 0 to 99999 do
  if L.Find('k' + IntToStr(i), j) then n := n + 1;
Send(L.Count, ' ', n)
