#pragma once
// The names the leaderboard takes: the countries of the system's ISO 3166
// list (its short, common and official names), the spellings other
// geolocation services give (Kosovo among them), and "Earth", which the local geolocation
// answers for a machine that names no country.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

// Names other geolocation services give that the ISO list spells otherwise,
// with the ISO 3166 two-letter code they stand for (lower case).
const std::vector<std::pair<std::string, std::string>>& otherCountryNames();

// The known spelling of `name`, matched without regard to case, Unicode
// normalisation and runs of spaces ("NORWAY", " Norway ", "norway" ->
// "Norway"); nothing for a name that is no country of the list.
std::optional<std::string> canonicalCountryName(std::string_view name);

}  // namespace services
