/*
 * Ties each configuration key to the string it fills, and finds or creates the settings object
 * that an engine carries.
 */
#include "game/shell/GameSettings.h"

#include <memory>

#include "engine/core/Engine.h"

namespace game {

void GameSettings::fields(engine::SettingsFields& f) {
  leaderboardFields(f);
  f.text("country", "ip_echo_url", country.ip_echo_url);
  f.text("country", "geo_lookup_url", country.geo_lookup_url);
  f.text("country", "flag_base_url", country.flag_base_url);
  localFields(f);
  f.text("push", "Push_App_Id", push.Push_App_Id);
  f.text("store", "details_url", store.details_url);
  f.text("store", "android_package_name", store.android_package_name);
  f.text("store", "ios_app_id", store.ios_app_id);
  f.text("store", "more_apps_link_android", store.more_apps_link_android);
  f.text("store", "more_apps_link_ios", store.more_apps_link_ios);
  f.text("store", "title", store.title);
  f.text("store", "description", store.description);
}

GameSettings& settings(engine::Engine& engine) {
  // The engine may hold settings of another type; the cast then gives null and a default
  // GameSettings takes their place. Later calls find that object, so changes made through the
  // returned reference are seen by the next caller.
  if (auto* own = dynamic_cast<GameSettings*>(&engine.settings())) return *own;
  auto made = std::make_shared<GameSettings>();
  engine.setSettings(made);
  return *made;
}

}  // namespace game
