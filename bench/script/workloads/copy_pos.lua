local s = "the quick brown fox jumps over the lazy dog"
local n = 0
for i = 1, 1000000 do
  local k = i % 40
  local w = string.sub(s, k + 1, k + 3)
  n = n + (string.find(w, "o", 1, true) or 0)
end
io.write(n)
