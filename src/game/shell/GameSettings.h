#pragma once
// The game's settings, read from its configuration file (engine/store/Config.h):
// the keys it shares with popit-services (engine::ServicesSettings) and its
// own. The addresses and access codes of the outside services live there,
// never in the code. Adding a section: a struct with its keys, one line
// here, and its keys listed once in GameSettings::fields; loading, type
// checks and defaults follow from that list.
#include <string>

#include "engine/store/Config.h"

namespace engine {
class Engine;
}

namespace game {

struct GameSettings : engine::ServicesSettings {
  struct Country {
    std::string ip_echo_url;     // replies with the caller's public IP
    std::string geo_lookup_url;  // ends in "/"; IP and "/json/" follow
    std::string flag_base_url;   // path ends in "/png/"; a country name follows
  } country;
  struct Push {
    std::string Push_App_Id;  // the game's application id at the push-notification service
  } push;
  // The store identity of the game and its links (rate, more apps, share).
  struct Store {
    // The Android store's app-details page up to "?id="; the package name follows.
    std::string details_url = "https://play.google.com/store/apps/details?id=";
    std::string android_package_name;  // "" = the running app's identifier
    std::string ios_app_id;
    std::string more_apps_link_android = "https://play.google.com/store/apps/developer?id=Popit+Fidget+Games";
    std::string more_apps_link_ios;
    std::string title;        // subject line of the shared text
    std::string description;  // the line after the store link in the shared text
  } store;

  void fields(engine::SettingsFields& f) override;
};

// The game's settings on `engine`: the ones the program installed, or
// defaults, installed there the first time they are asked for.
GameSettings& settings(engine::Engine& engine);

}  // namespace game
