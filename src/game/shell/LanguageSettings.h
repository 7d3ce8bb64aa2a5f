#pragma once
// The language the game speaks: the one the player picked on the settings
// card, kept in the preference store like the sound switch, else the
// device's, else English. The settings card's language button steps through
// the languages the game speaks; each press stores the pick and shows every
// screen in it, at once or, where its catalogue is fetched, when it comes
// (the button names the pick meanwhile, and the next press steps on from it).
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace engine {
class Engine;
}

namespace game {

class LanguageSettings : public engine::Component {
 public:
  POPIT_COMPONENT(LanguageSettings)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<LanguageSettings> Instance;

  // Speaks the language the store and the device ask for; a scene calls it
  // before it builds, so its captions come in that language. A stored pick
  // the game does not speak is said once and the device's is spoken.
  static void speakChosen(engine::Engine& engine);

  // The card's button: the next language, stored and shown.
  void NextLanguage();
  // Speaks `code` (a catalogue's code) and keeps it as the player's pick.
  void SetLanguage(const std::string& code);

  // The button's caption: the language's own name.
  engine::Ref<engine::Text> LanguageLabel;

 private:
  void showValue();
};

}  // namespace game
