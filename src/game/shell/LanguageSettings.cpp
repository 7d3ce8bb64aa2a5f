#include "game/shell/LanguageSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "engine/media/FontMetrics.h"
#include "game/creation/DataBase.h"

namespace game {

POPIT_OPERATION(LanguageSettings, NextLanguage);

engine::Ref<LanguageSettings> LanguageSettings::Instance;

namespace {
using engine::Inspector;
const engine::FieldTable<LanguageSettings> fieldTable(
    {
        {"language",
         [](const LanguageSettings&) { return Inspector::toJson(std::string(engine::currentLanguage().code)); }},
        {"LanguageLabel", &LanguageSettings::LanguageLabel},
    },
    {"Instance", &LanguageSettings::Instance});
}  // namespace

void LanguageSettings::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void LanguageSettings::speakChosen(engine::Engine& engine) {
  const std::string stored = DataBase::GetLanguage();
  const auto& wishes = engine.services().languageWishes;
  const engine::Language& chosen = engine::chooseLanguage(stored, wishes);
  if (!stored.empty() && stored != chosen.code)
    engine::writeLog(engine::LogLevel::Warning,
                     "The stored language \"" + stored + "\" is not one the game speaks; using " + chosen.name);
  // A catalogue that comes later (the page fetches them) shows every screen
  // in its language, as a switch on the settings card does.
  engine::onLanguageArrived([] {
    if (!engine::Engine::hasCurrent()) return;
    engine::retranslateTexts(engine::Engine::current());
    if (auto* settings = Instance.get()) settings->showValue();
  });
  if (chosen.code != std::string(engine::wantedLanguage().code) || engine::languageVersion() == 0)
    engine::useLanguage(chosen.code);
  // The page fetches the fonts of a language in other letters after its first
  // screen; the screens draw again when they come. (Not for a language whose
  // words did not come: English is spoken.)
  engine::requestFontsFor(engine::wantedLanguage().code);
}

void LanguageSettings::awake() {
  claimSingleton(Instance);
  showValue();
}

void LanguageSettings::NextLanguage() {
  const auto& all = engine::languages();
  size_t at = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (std::string(all[i].code) == engine::wantedLanguage().code) at = i;
  SetLanguage(all[(at + 1) % all.size()].code);
}

void LanguageSettings::SetLanguage(const std::string& code) {
  DataBase::SaveLanguage(code);
  engine::useLanguage(code, true);
  engine::requestFontsFor(code);
  engine::retranslateTexts(engine());
  showValue();
}

void LanguageSettings::showValue() {
  if (auto* t = LanguageLabel.get()) t->text = engine::wantedLanguage().name;
}

}  // namespace game
