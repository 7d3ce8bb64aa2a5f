#include "game/leaderboard/DemoScoreUpdate.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Web.h"
#include "engine/store/Config.h"
#include "game/creation/DataBase.h"
#include "game/leaderboard/HighScores.h"
#include "game/leaderboard/IpApiData.h"
#include "game/shell/GameSettings.h"

namespace game {

void DemoScoreUpdate::start() { startRoutine(SetCountry()); }

void DemoScoreUpdate::DemoUpdate() {
  if (auto* scores = HighScores::instance.get()) scores->HighScoreLoading(true);
}

namespace {
// An address is a line; a geolocation answer a few hundred bytes.
constexpr engine::ReplyLimit kIpReply{256, 0};
constexpr engine::ReplyLimit kGeoReply{16 * 1024, 0};
}  // namespace

engine::Routine DemoScoreUpdate::SetCountry() {
  auto ipRequest = engine().web().get(settings(engine()).country.ip_echo_url, kIpReply);
  co_await engine::WebWait(ipRequest);
  if (!ipRequest->succeeded()) co_return;  // the country stored earlier stays
  // The echo's reply goes into the next URL as one path segment only.
  const std::string& ip = ipRequest->body;
  auto geoRequest = engine().web().get(
      settings(engine()).country.geo_lookup_url + engine::escapePathSegment(ip) + "/json/", kGeoReply);
  co_await engine::WebWait(geoRequest);
  auto data = IpApiData::CreateFromJSON(geoRequest->body);
  if (!data) co_return;
  engine::debugLog(data->country_name);
  // An answer without a country (the service's error reply) keeps the stored one.
  if (data->country_name.empty()) co_return;
  DataBase::SaveCurrentCountry(data->country_name);
}

}  // namespace game
