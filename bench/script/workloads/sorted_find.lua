-- a sorted table with binary search
local function find(t, s)
  local lo, hi = 1, #t
  while lo <= hi do
    local mid = (lo + hi) // 2
    local v = t[mid]
    if v < s then
      lo = mid + 1
    elseif v > s then
      hi = mid - 1
    else
      return true, mid
    end
  end
  return false, lo
end

local t = {}
for i = 0, 99999 do
  local s = "k" .. ((i * 7919) % 100000)
  local found, p = find(t, s)
  if not found then table.insert(t, p, s) end
end
local n = 0
for i = 0, 99999 do
  if find(t, "k" .. i) then n = n + 1 end
end
io.write(#t, " ", n)
