#include "leaderboard/DemoScoreUpdate.h"

#include "creation/DataBase.h"
#include "leaderboard/HighScores.h"
#include "leaderboard/IpApiData.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Web.h"

void DemoScoreUpdate::start() { startRoutine(SetCountry()); }

void DemoScoreUpdate::DemoUpdate() {
  if (auto* scores = HighScores::instance.get()) scores->HighScoreLoading(true);
}

engine::Routine DemoScoreUpdate::SetCountry() {
  auto ipRequest = engine().web().get(engine().settings().country.ip_echo_url);
  co_await engine::WebWait(ipRequest);
  if (!ipRequest->succeeded()) co_return;  // the country stored earlier stays
  // The echo's reply goes into the next URL as one path segment only.
  const std::string& ip = ipRequest->body;
  auto geoRequest =
      engine().web().get(engine().settings().country.geo_lookup_url + engine::escapePathSegment(ip) + "/json/");
  co_await engine::WebWait(geoRequest);
  auto data = IpApiData::CreateFromJSON(geoRequest->body);
  if (!data) co_return;
  engine::debugLog(data->country_name);
  // An answer without a country (the service's error reply) keeps the stored one.
  if (data->country_name.empty()) co_return;
  DataBase::SaveCurrentCountry(data->country_name);
}
