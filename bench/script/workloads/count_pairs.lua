local n = 0
for i = 1, 3000 do
  for j = 1, 3000 do
    if (i * j) % 7 == 0 then n = n + 1 end
  end
end
io.write(n)
