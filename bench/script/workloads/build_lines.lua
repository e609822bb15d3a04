local total = 0
for i = 1, 300000 do
  local line = "row " .. tostring(i) .. ": " .. tostring((i * 7) % 1000) .. ";"
  total = total + #line
end
io.write(total)
