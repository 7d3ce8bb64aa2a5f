-- wrk script: a mix of adds and top-list reads against popit-services.
--   POPIT_PUBLIC=... POPIT_PRIVATE=... wrk -s bench/services_mixed.lua URL
local public = os.getenv("POPIT_PUBLIC")
local private = os.getenv("POPIT_PRIVATE")
local countries = {"Norway", "United+States", "C%c3%b4te+d%27Ivoire", "Japan", "Brazil", "Kenya", "India", "Chile"}
local n = 0

request = function()
  n = n + 1
  local path
  if n % 2 == 0 then
    path = "/lb/" .. private .. "/add/" .. countries[(n % #countries) + 1] .. "/" .. tostring(n)
  elseif n % 10 == 1 then
    path = "/lb/" .. public .. "/pipe"
  else
    path = "/lb/" .. public .. "/pipe/0/10"
  end
  return wrk.format("GET", path)
end

-- POPIT_DELAY_MS paces each connection (8 connections at 4 ms is about 2,000 requests a second).
local pace = tonumber(os.getenv("POPIT_DELAY_MS") or "0")
if pace > 0 then
  delay = function() return pace end
end
