local x = 0
while x < 20000000 do x = x + 1 end
io.write(x)
