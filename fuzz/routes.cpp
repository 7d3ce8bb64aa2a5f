// The services' routes as any client on the network may call them (the
// leaderboard, the IP echo, the geolocation, the flags and the web game's
// files): the first line is the method, the second the path (escapes and
// all), the third the client's address, every further line a header
// "Name: value". fuzz/corpus/routes holds the game's own requests.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "LeaderboardStore.h"
#include "ServiceRoutes.h"
#include "WebFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("popit-fuzz-routes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  static services::LeaderboardStore store(services::openSqliteLeaderboard(dir / "leaderboard.sqlite"),
                                          services::StoreOptions{std::chrono::milliseconds(0)});
  // The web game's files beside the services, as popit-services --web serves them.
  static services::WebFiles web([] {
    auto root = dir / "web";
    std::filesystem::create_directories(root / "assets");
    std::ofstream(root / "index.html") << "<!doctype html><title>popit</title><script src=popit.js></script>";
    std::ofstream(root / "popit.js") << std::string(4096, ';');
    std::ofstream(root / "assets" / "popit.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
    return root;
  }());
  static const services::HttpHandler routes = services::serviceRoutes(
      store, {.publicCode = "public-code", .privateCode = "private-code", .localCountry = "Norway", .trustedProxy = ""},
      [](const services::HttpRequest& req, services::HttpResponse& res) { web.handle(req, res); });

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
