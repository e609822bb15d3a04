local g = {}
for i = 0, 499 do
  local row = {}
  for j = 0, 499 do row[j] = (i + j) % 7 end
  g[i] = row
end
for k = 1, 4 do
  for i = 1, 498 do
    for j = 1, 498 do
      g[i][j] = (g[i - 1][j] + g[i + 1][j] + g[i][j - 1] + g[i][j + 1]) % 100
    end
  end
end
local s = 0
for i = 0, 499 do
  for j = 0, 499 do s = s + g[i][j] end
end
io.write(s)
