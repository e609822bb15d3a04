local s = 0.0
local sqrt = math.sqrt
for i = 1, 5000000 do s = s + sqrt(i) end
io.write(math.floor(s / 1000))
