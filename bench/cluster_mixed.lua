-- wrk script: the world's mix on the front, 80 % top-ten reads and 20 % adds,
-- each add with its base and a key of its own (so each counts once).
--   POPIT_PUBLIC=... POPIT_PRIVATE=... wrk -s bench/cluster_mixed.lua URL
local public = os.getenv("POPIT_PUBLIC")
local private = os.getenv("POPIT_PRIVATE")
local countries = {"Norway", "Chile", "Japan", "Brazil", "Kenya", "India", "France", "Canada", "Peru", "Ghana",
                   "Nepal", "Spain", "Egypt", "Mexico", "Poland", "Sweden"}
local n = 0

local threads = {}
setup = function(thread)
  thread:set("seed", math.random(1, 1000000000))
  table.insert(threads, thread)
end

init = function()
  math.randomseed(seed or os.time())
end

request = function()
  n = n + 1
  if n % 5 == 0 then
    local key = string.format("%08x%08x%08x", math.random(0, 0x7fffffff), math.random(0, 0x7fffffff), n)
    local path = "/lb/" .. private .. "/add/" .. countries[math.random(1, #countries)] .. "/" .. math.random(1, 20)
    return wrk.format("GET", path, {["Leaderboard-Base"] = "0", ["Idempotency-Key"] = key})
  end
  return wrk.format("GET", "/lb/" .. public .. "/pipe/0/10")
end

statuses = {}
response = function(status)
  statuses[status] = (statuses[status] or 0) + 1
end

-- The answers by status, all threads together: anything but 200 is a failure here.
done = function()
  local totals = {}
  for _, t in ipairs(threads) do
    for code, count in pairs(t:get("statuses")) do totals[code] = (totals[code] or 0) + count end
  end
  for code, count in pairs(totals) do io.write(string.format("status %d: %d\n", code, count)) end
end
