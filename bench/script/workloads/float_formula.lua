local s = 0.0
for i = 1, 3000000 do
  local x = i * 0.001
  s = s + (x * x - 2.5 * x + 1.0) / (1.0 + x)
end
io.write(math.floor(s / 1000))
