/*
 * Builds the settings card, hidden on the canvas, and the menu button that opens it. The row
 * helpers lay out a name and its buttons, bind each button to an operation by name and hand back a
 * reference to the Text with the value. Those references are kept in the two settings components.
 */
#include "content/screens/Settings.h"

#include <string>

#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Modal.h"
#include "content/widgets/Palette.h"
#include "engine/scene/UI.h"
#include "game/shell/ComfortSettings.h"
#include "game/shell/LanguageSettings.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// Rows are measured from the card's top edge, so with a step of 170 the five sit at -250, -420,
// -590, -760 and -930. The last one ends 1005 down, and Done begins 1030 down the 1230 high card.
constexpr float kCardWidth = 900, kRowHeight = 150, kFirstRow = -250;

// A row's name on the card's left.
void rowName(Object& card, const std::string& name, const std::string& text, float y, float width) {
  auto& o = card.addChild(name);
  // The pivot is the centre, so half the width is added to keep the left edge 70 in: a width of
  // 500 puts the centre at 320.
  placeAt(o, {0, 1}, {70 + 0.5f * width, y}, {width, kRowHeight});
  label(o, text, 46, kInk, false, TextAlign::Left);
}

// An on/off row: its button shows the value and switches it.
Ref<Text> switchRow(Object& card, const std::string& name, const std::string& text, float y,
                    const std::string& operation) {
  rowName(card, name, text, y, 500);
  auto& b = button(card, name + "Switch", "Off", {1, 1}, {-170, y}, {220, 140}, kMint, 48);
  onPress(b, operation);
  // button() adds a Label only for a caption that is not empty, so the initial one must not be
  // blank.
  return refOf(b.find("Label")->get<Text>());
}

// A volume row: quieter, the value, louder.
Ref<Text> volumeRow(Object& card, const std::string& name, const std::string& text, float y, const std::string& quieter,
                    const std::string& louder) {
  rowName(card, name, text, y, 360);
  // Measured from the card's right edge, the three boxes meet without overlapping: quieter spans
  // 450 to 310, the value 310 to 170, louder 170 to 30.
  auto& down = button(card, name + "Quieter", "-", {1, 1}, {-380, y}, {140, 140}, kSky, 72);
  onPress(down, quieter);
  auto& value = textAt(card, name + "Value", "100%", {1, 1}, {-240, y}, {140, kRowHeight}, 44, kInk, true);
  auto& up = button(card, name + "Louder", "+", {1, 1}, {-100, y}, {140, 140}, kSky, 72);
  onPress(up, louder);
  return refOf(value.get<Text>());
}

}  // namespace

Object& buildSettings(Object& canvas, Object& menu, ComfortSettings& settings, LanguageSettings& language) {
  Modal m = modal(canvas, "SettingsPanel", {kCardWidth, 1230});
  Object& card = *m.card;
  settings.SwitchOnColor = kMint;
  settings.SwitchOffColor = {0.80f, 0.78f, 0.88f, 1};
  textAt(card, "Title", "Settings", {0.5f, 1}, {0, -110}, {780, 110}, 70, kInk, true);
  settings.MotionLabel = switchRow(card, "Motion", "Reduce motion", kFirstRow, "ComfortSettings.ReducedMotionOnOff");
  settings.MusicLabel = volumeRow(card, "Music", "Music", kFirstRow - 1 * (kRowHeight + 20),
                                  "ComfortSettings.MusicQuieter", "ComfortSettings.MusicLouder");
  settings.EffectsLabel = volumeRow(card, "Effects", "Sound effects", kFirstRow - 2 * (kRowHeight + 20),
                                    "ComfortSettings.EffectsQuieter", "ComfortSettings.EffectsLouder");
  settings.ColoursLabel = switchRow(card, "Colours", "Colour-safe toys", kFirstRow - 3 * (kRowHeight + 20),
                                    "ComfortSettings.SafeColoursOnOff");
  // The language: its button shows the one spoken, in its own words.
  const float languageRow = kFirstRow - 4 * (kRowHeight + 20);
  rowName(card, "Language", "Language", languageRow, 380);
  // Without a caption button() adds no Label, so the one added below is the only one.
  auto& pick = button(card, "LanguageSwitch", std::string(), {1, 1}, {-250, languageRow}, {380, 140}, kMint, 44);
  onPress(pick, "LanguageSettings.NextLanguage");
  auto& shown = pick.addChild("Label");
  place(shown, {0, 0}, {1, 1}, {0, 0}, {-70, 0});
  language.LanguageLabel = refOf(&label(shown, std::string(), 44, kButtonInk, true));
  auto& done = button(card, "Done", "Done", {0.5f, 0}, {0, 130}, {420, 140}, kLavender, 56);
  onPress(done, "UIHandler.DeactivateThisPanel", kInstance, m.panel->ref());

  // The menu's way in: a small pill in its top corner, a finger's height
  // and clear of the title's letters on the narrowest phone.
  auto& open = button(menu, "Settings", "Settings", {1, 1}, {-140, -86}, {240, 132}, kLavender, 36);
  // The target is the panel, not the card, because the panel is what modal() switches off.
  onPress(open, "Object.setActive", m.panel->ref(), true);
  return *m.panel;
}

}  // namespace content
