-- wrk script: the world's mix on the front, 80 % top-ten reads and 20 % adds,
-- each add with its base and a key of its own (so each counts once).
--   POPIT_PUBLIC=... POPIT_PRIVATE=... wrk -t64 -c64 -s bench/cluster_mixed.lua URL
-- With one connection per thread (-t equal to -c) each answer follows its own
-- request, so the adds' and the top ten's times are told apart (p50 and p99
-- of each at the end).
local ffi = require("ffi")
ffi.cdef [[
typedef struct { long tv_sec; long tv_nsec; } popit_timespec;
int clock_gettime(int clock, popit_timespec* t);
]]
local clock = ffi.new("popit_timespec")
local function nowMs()
  ffi.C.clock_gettime(1, clock) -- CLOCK_MONOTONIC
  return tonumber(clock.tv_sec) * 1000 + tonumber(clock.tv_nsec) / 1e6
end

-- Seeded anew each run (to the nanosecond): keys must not repeat those of a
-- run before, or its adds would count as repeats of those.
ffi.C.clock_gettime(0, clock) -- CLOCK_REALTIME
math.randomseed(tonumber(clock.tv_sec) % 100000 * 1000000 + math.floor(tonumber(clock.tv_nsec) / 1000))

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

-- Times in 50 us steps (the last step holds everything from 500 ms on), per kind.
addSteps, readSteps = {}, {}
local sentAt, sentKind = nil, nil

request = function()
  n = n + 1
  sentAt = nowMs()
  if n % 5 == 0 then
    sentKind = "add"
    local key = string.format("%08x%08x%08x", math.random(0, 0x7fffffff), math.random(0, 0x7fffffff), n)
    local path = "/lb/" .. private .. "/add/" .. countries[math.random(1, #countries)] .. "/" .. math.random(1, 20)
    return wrk.format("GET", path, {["Leaderboard-Base"] = "0", ["Idempotency-Key"] = key})
  end
  sentKind = "read"
  return wrk.format("GET", "/lb/" .. public .. "/pipe/0/10")
end

statuses = {}
response = function(status)
  statuses[status] = (statuses[status] or 0) + 1
  if sentAt then
    local step = math.min(10000, math.floor((nowMs() - sentAt) * 20))
    local kind = sentKind == "add" and addSteps or readSteps
    kind[step] = (kind[step] or 0) + 1
    sentAt = nil
  end
end

local function percentiles(all, duration)
  local keys, count = {}, 0
  for step, c in pairs(all) do
    table.insert(keys, step)
    count = count + c
  end
  table.sort(keys)
  local function at(p)
    local seen = 0
    for _, step in ipairs(keys) do
      seen = seen + all[step]
      if seen >= p * count then return step / 20 end
    end
    return 0
  end
  return count, count / duration, at(0.5), at(0.99)
end

-- The answers by status and the times by kind, all threads together:
-- anything but 200 is a failure here.
done = function(summary)
  local totals = {}
  local merged = {add = {}, read = {}}
  for _, t in ipairs(threads) do
    for code, count in pairs(t:get("statuses")) do totals[code] = (totals[code] or 0) + count end
    for kind, name in pairs({add = "addSteps", read = "readSteps"}) do
      for step, c in pairs(t:get(name)) do merged[kind][step] = (merged[kind][step] or 0) + c end
    end
  end
  for code, count in pairs(totals) do io.write(string.format("status %d: %d\n", code, count)) end
  local seconds = summary.duration / 1e6
  for _, kind in ipairs({"add", "read"}) do
    local count, rate, p50, p99 = percentiles(merged[kind], seconds)
    io.write(string.format("%s: %d, %.0f a second, p50 %.2f ms, p99 %.2f ms\n", kind == "add" and "adds" or "top ten",
                           count, rate, p50, p99))
  end
end
