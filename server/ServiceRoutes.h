#pragma once
// The four local services under one base: the leaderboard's plain-text
// protocol at /lb/, an IP echo at /ip, geolocation at /geo/IP/json/ and
// flag badges at /flags/png/NAME.
#include <httplib.h>

#include <string>

#include "LeaderboardStore.h"

namespace services {

struct ServiceSettings {
  std::string publicCode;    // reads the lists
  std::string privateCode;   // writes scores; never printed
  std::string localCountry;  // the geolocation answer for this machine's own network
};

// Longest row name the leaderboard takes, in bytes.
constexpr size_t kMaxNameBytes = 128;

void installRoutes(httplib::Server& server, LeaderboardStore& store, ServiceSettings settings);

}  // namespace services
