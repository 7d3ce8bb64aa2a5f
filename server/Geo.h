#pragma once
// The local geolocation: which addresses it answers for, and the country it
// answers with when no setting names one.
#include <optional>
#include <string>

namespace services {

// Whether `ip` is a valid IPv4 or IPv6 address.
bool isIpAddress(const std::string& ip);
// Loopback, private, link-local and shared (carrier) ranges: this machine's
// own network, where a local answer is the right one.
bool isLocalAddress(const std::string& ip);

// The country of the system locale (LC_ALL, LC_ADDRESS, LC_MESSAGES, LANG:
// "de_DE.UTF-8" -> "Germany"), named as the ISO 3166 list of the system
// spells it; nothing when the locale names no country.
std::optional<std::string> localeCountry();
// "DE" -> "Germany", from the system's ISO 3166 list; nothing when unknown.
std::optional<std::string> countryNameForCode(const std::string& alpha2);

}  // namespace services
