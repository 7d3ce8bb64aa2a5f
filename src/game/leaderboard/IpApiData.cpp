#include "game/leaderboard/IpApiData.h"

#include <nlohmann/json.hpp>

namespace game {

std::optional<IpApiData> IpApiData::CreateFromJSON(const std::string& jsonString) {
  auto doc = nlohmann::json::parse(jsonString, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  IpApiData data;
  if (auto it = doc.find("country_name"); it != doc.end() && it->is_string())
    data.country_name = it->get<std::string>();
  return data;
}

}  // namespace game
