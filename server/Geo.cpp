/*
 * Tests address text against local ranges and turns two-letter country codes into names. Addresses
 * are parsed to raw bytes first, so different spellings of one address get the same answer.
 * localeCountry takes its code from the environment and passes it to countryNameForCode, which
 * reads the system list afresh on every call.
 */
#include "Geo.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace services {

namespace {
// The whole text is the address: inet_pton would stop at a NUL inside it.
bool wholeText(const std::string& ip) { return ip.find('\0') == std::string::npos && ip.size() <= 64; }
bool parse4(const std::string& ip, unsigned char out[4]) {
  return wholeText(ip) && inet_pton(AF_INET, ip.c_str(), out) == 1;
}
bool parse6(const std::string& ip, unsigned char out[16]) {
  return wholeText(ip) && inet_pton(AF_INET6, ip.c_str(), out) == 1;
}

bool local4(const unsigned char a[4]) {
  // The masks pick ranges inside a byte: 172 needs a second byte of 16 to 31 (20 & 0xf0 is 16),
  // and 100 needs 64 to 127 (100 & 0xc0 is 64).
  return a[0] == 127 || a[0] == 10 || (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168) ||
         (a[0] == 169 && a[1] == 254) || (a[0] == 100 && (a[1] & 0xc0) == 64) || a[0] == 0;
}
}  // namespace

bool isIpAddress(const std::string& ip) {
  unsigned char buf[16];
  return parse4(ip, buf) || parse6(ip, buf);
}

bool isLocalAddress(const std::string& ip) {
  unsigned char a[16];
  if (parse4(ip, a)) return local4(a);
  if (!parse6(ip, a)) return false;
  static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(a, loopback, 16) == 0) return true;
  // An IPv4 address mapped into IPv6 is judged by its last four bytes, under the IPv4 rules.
  if (std::memcmp(a, mapped, 12) == 0) return local4(a + 12);
  return (a[0] & 0xfe) == 0xfc || (a[0] == 0xfe && (a[1] & 0xc0) == 0x80);  // unique local, link-local
}

std::optional<std::string> countryNameForCode(const std::string& alpha2) {
  std::ifstream in("/usr/share/iso-codes/json/iso_3166-1.json");
  if (!in) return std::nullopt;
  // With exceptions off, malformed JSON gives a discarded value, which fails the is_object test
  // below.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains("3166-1") || !doc["3166-1"].is_array()) return std::nullopt;
  for (auto& e : doc["3166-1"]) {
    if (!e.is_object() || e.value("alpha_2", "") != alpha2) continue;
    std::string name = e.value("common_name", "");
    if (name.empty()) name = e.value("name", "");
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

std::optional<std::string> localeCountry() {
  for (const char* var : {"LC_ALL", "LC_ADDRESS", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first variable that is set and not empty decides; if it names no country, later ones are
    // not tried.
    if (!v || !*v) continue;
    // language[_TERRITORY][.codeset][@modifier]
    std::string s(v);
    size_t us = s.find('_');
    if (us == std::string::npos) return std::nullopt;
    std::string cc = s.substr(us + 1, 2);
    if (cc.size() != 2 || !std::isupper(static_cast<unsigned char>(cc[0])) ||
        !std::isupper(static_cast<unsigned char>(cc[1])))
      return std::nullopt;
    return countryNameForCode(cc);
  }
  return std::nullopt;
}

}  // namespace services
