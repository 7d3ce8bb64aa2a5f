#pragma once
// The four local services under one base: the leaderboard's plain-text
// protocol at /lb/, an IP echo at /ip, geolocation at /geo/IP/json/ and
// flag badges at /flags/png/NAME, each answered to pages of any origin.
#include <cstdint>
#include <string>

#include "HttpServer.h"
#include "LeaderboardStore.h"

namespace services {

struct ServiceSettings {
  std::string publicCode;    // reads the lists
  std::string privateCode;   // writes scores; never printed
  std::string localCountry;  // the geolocation answer for this machine's own network
  // The front whose X-Forwarded-For names the client; "" trusts none.
  std::string trustedProxy;
  int64_t maxAdd = 100000;  // most pops one add may bring
  // Each client address's bucket of leaderboard requests: refilled at
  // this many a second, holding at most `requestsBurst`.
  double requestsPerSecond = 20;
  double requestsBurst = 100;
};

// Longest row name the leaderboard takes, in bytes.
constexpr size_t kMaxNameBytes = 128;

// The services' handler; paths outside them go to `otherPaths` (the web
// game's files), or are answered 404 when there is none.
HttpHandler serviceRoutes(LeaderboardStore& store, ServiceSettings settings, HttpHandler otherPaths = nullptr);

}  // namespace services
