#pragma once
// The game's links to the outside: the rate link to the game's own page in
// the Android store and the more-apps link to the maker's page there. One
// copy lives for the whole run, across scene loads; its values come from the
// settings file's [store] section.
#include <string>

#include "engine/core/Component.h"

namespace game {

class CorvanMonetization : public engine::Component {
 public:
  POPIT_COMPONENT(CorvanMonetization)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<CorvanMonetization> instance;

  // Opens the game's page in the Android store.
  void RateUs();
  // Opens the maker's developer page in the Android store.
  void MoreApps();
  // Shares the store link and the description through the share sheet.
  void OnAndroidTextSharingClick();
  // The share routine that OnAndroidTextSharingClick starts: builds the
  // share text at once and sends the intent after the end of the frame.
  engine::Routine ShareAndroidText();

  // Rate Us
  std::string Android_Package_Name;  // "" until RateUs fills it from the running app
  std::string iOS_App_Id;
  // More Apps
  std::string More_Apps_Link_Android;
  std::string More_Apps_Link_iOS;
  // Game Share Information
  std::string Title;
  std::string Description;

  // The store's app-details page up to "?id="; the package name and "&hl=en" follow.
  std::string storeDetailsURL;
};

}  // namespace game
