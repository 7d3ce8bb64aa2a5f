#include "content/screens/Play.h"

#include "content/art/Icons.h"
#include "content/art/Sounds.h"
#include "content/components/AdventureClockLook.h"
#include "content/components/PopCounterLabel.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Modal.h"
#include "content/widgets/Palette.h"
#include "engine/core/Translate.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/HapticHandler.h"
#include "game/shell/TimeScaleSettings.h"
#include "game/shell/UIHandler.h"

namespace content {

using namespace engine;
using namespace game;

PlayScreen buildGameplay(Object& canvas, UIHandler& ui, PopsGameHandler& pops, AdventureGameHandler& adv) {
  PlayScreen g;
  auto& play = fillNode(canvas, "Gameplay", false);
  g.gameplay = &play;
  ui.Gameplay = play.ref();
  auto& bg = fillNode(play, "Background");
  auto& bgImage = bg.add<Image>();
  pops.GameBgImage = refOf(&bgImage);

  // The toy sits in the middle, in canvas pixels; the area is not turned,
  // so the toy's own rest poses are its world angles.
  auto& models = play.addChild("ModelsArea");
  models.transform.setLocalPosition({0, -60, 0});
  pops.ModelsArea = models.ref();
  // Laid over the toy for the fades of reduced motion (ComfortSettings).
  fillNode(play, "ToyVeil").add<Image>().setEnabled(false);

  // The home button's own listeners come from the play controllers.
  auto& top = play.addChild("TopBar");
  place(top, {0, 1}, {1, 1}, {0, -120}, {-80, 170});
  auto& home = button(top, "HomeButton", "Home", {0, 0.5f}, {150, 0}, {250, 140}, kLavender, 52);
  g.home = home.get<Button>();
  pops.HomeButton = refOf(g.home);

  // A round button of its own kind, ticking as every other button does.
  auto& soundBtn = button(top, "SoundButton", std::string(), {1, 0.5f}, {-85, 0}, {140, 140}, kSky);
  onPress(soundBtn, "PopsGameHandler.SoundOnOff");
  auto& icon = soundBtn.addChild("Icon");
  placeAt(icon, {0.5f, 0.5f}, {0, 0}, {88, 88});
  ui.GamePlaySoundBtn = refOf(&icon.add<Image>());
  ui.SoundOn = soundSprite(true);
  ui.SoundOff = soundSprite(false);

  // Pops so far, in a soft pill under the bar.
  auto& counter = play.addChild("PopCounter");
  placeAt(counter, {0.5f, 0}, {0, 340}, {320, 110});
  image(counter, {1, 1, 1, 0.7f}, 55);
  auto& countText = counter.addChild("Count");
  countText.add<RectTransform>().fill();
  counter.add<PopCounterLabel>().label = refOf(&label(countText, "0", 60, kInk, true));

  auto& spin = button(play, "RotationButton360", "Spin", {0.5f, 0}, {0, 170}, {330, 140}, kPink, 56);
  onPress(spin, "PopsGameHandler.Rotate360");
  adv.RotationButton360 = spin.ref();

  // Adventure's level and clock, centred between the bar's buttons (the
  // buzz button ends 730 px from the left), the hundredths small beside the
  // seconds.
  auto& overlay = fillNode(play, "AdventureOverlay", false);
  auto& pill = overlay.addChild("Clock");
  placeAt(pill, {0.5f, 1}, {0, -230}, {360, 250});
  image(pill, {1, 1, 1, 0.85f}, 60);
  auto& level = textAt(pill, "Level", "Level 1", {0.5f, 1}, {0, -55}, {340, 80}, 52, kInkSoft, true);
  auto& timer = textAt(pill, "Timer", "30:<size=60>00</size>", {0.5f, 0}, {0, 75}, {340, 150}, 124, kInk, true);
  // A level won: "Level N" grows for a moment under the clock while it runs on.
  auto& banner = textAt(overlay, "LevelUp", std::string(), {0.5f, 1}, {0, -480}, {900, 200}, 150, kInk, true);
  banner.setActive(false);
  auto& look = overlay.add<AdventureClockLook>();
  look.timer = refOf(timer.get<Text>());
  look.banner = refOf(banner.get<Text>());
  look.chime = gameSounds().levelUp;
  look.calm = kInk;
  adv.ExtraUIForAdventureMode = overlay.ref();
  adv.LevelText = refOf(level.get<Text>());
  adv.TimerText = refOf(timer.get<Text>());
  adv.Totaltime = 30.0f;

  // Leaving relax play: inside the play screen, so going home hides it.
  Modal leave = modal(play, "StopRelaxing", {860, 560});
  g.stopRelaxing = leave.panel;
  ui.StopRelaxing = leave.panel->ref();
  textAt(*leave.card, "Question", "Leave this toy?", {0.5f, 1}, {0, -120}, {780, 100}, 66, kInk, true);
  textAt(*leave.card, "Note", "Your pops go to your country's score.", {0.5f, 1}, {0, -220}, {780, 80}, 40, kInkSoft);
  auto& stay = button(*leave.card, "Stay", "Stay", {0.5f, 0}, {-200, 120}, {340, 140}, kMint, 56);
  onPress(stay, "PopsGameHandler.StayOnGame");
  auto& go = button(*leave.card, "GoHome", "Home", {0.5f, 0}, {200, 120}, {340, 140}, kPink, 56);
  onPress(go, "UIHandler.ActivateStopRelaxing", kInstance, false);
  onPress(go, "PopsGameHandler.GoToHome");

  // Leaving adventure: the clock stands still while the player decides.
  Modal quit = modal(play, "StopAdventure", {860, 560});
  g.stopAdventure = quit.panel;
  ui.StopAdventure = quit.panel->ref();
  quit.panel->add<TimeScaleSettings>();
  textAt(*quit.card, "Question", "Stop the adventure?", {0.5f, 1}, {0, -120}, {780, 100}, 62, kInk, true);
  textAt(*quit.card, "Note", "The clock waits for you.", {0.5f, 1}, {0, -220}, {780, 80}, 40, kInkSoft);
  auto& goOn = button(*quit.card, "Stay", "Keep going", {0.5f, 0}, {-200, 120}, {370, 140}, kMint, 46);
  onPress(goOn, "AdventureGameHandler.StayOnGame");
  auto& stop = button(*quit.card, "GoHome", "Home", {0.5f, 0}, {200, 120}, {370, 140}, kPink, 56);
  onPress(stop, "UIHandler.ActivateStopAdventure", kInstance, false);
  onPress(stop, "AdventureGameHandler.GoToHome");

  // Game over: the summary, then home or another run; both hide it first.
  Modal over = modal(play, "GameOverPanel", {900, 880});
  g.gameOver = over.panel;
  adv.GameOverPanel = over.panel->ref();
  textAt(*over.card, "Title", "Time's up!", {0.5f, 1}, {0, -120}, {800, 130}, 96, kInk, true);
  auto row = [&](const char* name, const char* caption, float y) -> Text& {
    auto& r = over.card->addChild(name);
    place(r, {0, 1}, {1, 1}, {0, y}, {-120, 110});
    image(r, {0.96f, 0.92f, 0.99f, 1}, 40);
    auto& c = r.addChild("Caption");
    place(c, {0, 0}, {1, 1}, {40, 0}, {-80, 0});
    label(c, caption, 48, kInkSoft, false, TextAlign::Left);
    auto& v = r.addChild("Value");
    place(v, {0, 0}, {1, 1}, {-40, 0}, {-80, 0});
    return label(v, "0", 56, kInk, true, TextAlign::Right);
  };
  adv.GameOverLevelText = refOf(&row("Level", N_("Level reached"), -280));
  adv.BubblePressedText = refOf(&row("Bubbles", N_("Bubbles popped"), -410));
  adv.AveragePopText = refOf(&row("Average", N_("Pops per second"), -540));
  auto overRef = over.panel->ref();
  auto& again = button(*over.card, "Again", "Again", {0.5f, 0}, {-200, 130}, {340, 150}, kMint, 58);
  onPress(again, "UIHandler.DeactivateThisPanel", kInstance, overRef);
  onPress(again, "AdventureGameHandler.DestroyCurrentModel");
  onPress(again, "AdventureGameHandler.StartAdventureMode");
  auto& overHome = button(*over.card, "GoHome", "Home", {0.5f, 0}, {200, 130}, {340, 150}, kPink, 58);
  onPress(overHome, "UIHandler.DeactivateThisPanel", kInstance, overRef);
  onPress(overHome, "AdventureGameHandler.GoToHome");
  return g;
}

Object& buildHapticSwitch(Object& topBar, HapticHandler& haptics) {
  auto& btn = topBar.addChild("HapticButton");
  placeAt(btn, {1, 0.5f}, {-250, 0}, {140, 140});
  image(btn, kPeach, 65);
  btn.add<Button>();
  onPress(btn, "SoundHandler.PlayBtnSound");
  onPress(btn, "HapticHandler.HapticOnOff");
  auto& icon = btn.addChild("Icon");
  placeAt(icon, {0.5f, 0.5f}, {0, 0}, {92, 92});
  haptics.HapticBtnIcon = refOf(&icon.add<Image>());
  haptics.HapticOn = buzzSprite(true);
  haptics.HapticOff = buzzSprite(false);
  return btn;
}

}  // namespace content
