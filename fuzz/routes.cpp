// The services' routes as any client on the network may call them: the
// first line is the method, the second the path (escapes and all), the
// third the client's address, every further line a header "Name: value".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "LeaderboardStore.h"
#include "ServiceRoutes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("popit-fuzz-routes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  static services::LeaderboardStore store(services::openSqliteLeaderboard(dir / "leaderboard.sqlite"),
                                          services::StoreOptions{std::chrono::milliseconds(0)});
  static const services::HttpHandler routes = services::serviceRoutes(store, {"public-code", "private-code", "Norway"});

  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  services::HttpRequest request;
  std::getline(in, request.method);
  std::getline(in, request.path);
  std::getline(in, request.remoteAddress);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
  }
  services::HttpResponse response;
  routes(request, response);
  response.awaitLater();
  if (response.status < 100 || response.status > 599) __builtin_trap();
  return 0;
}
