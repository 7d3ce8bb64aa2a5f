#pragma once
// The record read from the geolocation reply.
#include <optional>
#include <string>

namespace game {

class IpApiData {
 public:
  // "" when the reply has no such member.
  std::string country_name;

  // Reads a JSON object; members other than "country_name" are ignored
  // (and not kept while reading). Nothing when the text is not a JSON object
  // or nests deeper than kMaxDepth, which is refused as soon as it is seen.
  static constexpr int kMaxDepth = 32;
  static std::optional<IpApiData> CreateFromJSON(const std::string& jsonString);
};

}  // namespace game
