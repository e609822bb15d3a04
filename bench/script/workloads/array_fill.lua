local a = {}
for i = 0, 999 do
  local row = {}
  for j = 0, 999 do row[j] = (i * j) % 10 end
  a[i] = row
end
local s = 0
for i = 0, 999 do
  local row = a[i]
  for j = 0, 999 do s = s + row[j] end
end
io.write(s)
