#pragma once
// The desktop web client's parts: the game's own client for plain http://
// and libcurl's for the rest.
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/Web.h"

namespace engine {

// An http:// URL's parts: the host (an IPv6 address without its brackets),
// the port, the Host header's text and the request target ("/" at least).
struct PlainUrl {
  std::string host;
  int port = 80;
  std::string hostHeader;
  std::string target;
};

// nullopt for anything but a well-formed http:// URL (one with user
// information included).
std::optional<PlainUrl> parsePlainUrl(std::string_view url);

// A redirect's Location made absolute against the URL that answered.
std::string resolveLocation(const std::string& base, std::string_view location);

// libcurl's client alone (opened at its first request).
std::unique_ptr<WebClient> makeLibcurlWeb(WebLimits limits);

}  // namespace engine
