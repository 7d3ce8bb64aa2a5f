/*
 * Runs a timed game between two drivers: the frame clock, which update counts down, and the toy,
 * whose reports raise TotalPops or finish a level. StartAdventureMode creates the first toy and
 * starts the clock, ModelCompletedSuccess swaps the toy and grants the next, shorter time, and a
 * clock below zero leads to GameOver. The flag isTimerStart is shared by these paths: update ticks
 * only while it is set, and RegenerateRandomModel reads it to tell a won level from a new game.
 * GoToHome stops the clock, destroys the toy and hands over the pops.
 */
#include "game/play/AdventureGameHandler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Translate.h"
#include "game/leaderboard/HighScores.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "game/toy/MaterialHandler.h"
#include "game/toy/PopCountHandler.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(AdventureGameHandler, StartAdventureMode);
POPIT_OPERATION(AdventureGameHandler, StayOnGame);
POPIT_OPERATION(AdventureGameHandler, GoToHome);
POPIT_OPERATION(AdventureGameHandler, DestroyCurrentModel);

engine::Ref<AdventureGameHandler> AdventureGameHandler::Instance;

namespace {

// A reference that resolves to nothing is skipped, here and in write, so a scene without one of
// these objects or texts still plays.
void show(const engine::Ref<engine::Object>& o, bool on) {
  if (auto* p = o.get()) p->setActive(on);
}

void write(const engine::Ref<engine::Text>& t, const std::string& text) {
  if (auto* p = t.get()) p->text = text;
}

// A whole number written with at least two digits, like the pattern "00".
std::string twoDigits(long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld", value);
  return buf;
}
}  // namespace

namespace {
const engine::FieldTable<AdventureGameHandler> fieldTable(
    {
        {"AdventurePops", &AdventureGameHandler::AdventurePops},
        {"AdventureDifficulty", &AdventureGameHandler::AdventureDifficulty},
        {"TotalPops", &AdventureGameHandler::TotalPops},
        {"currentSelectedModel", &AdventureGameHandler::currentSelectedModel},
        {"current_pop_parent", &AdventureGameHandler::current_pop_parent},
        {"ModelsArea", &AdventureGameHandler::ModelsArea},
        {"GameBgImage", &AdventureGameHandler::GameBgImage},
        {"HomeButton", &AdventureGameHandler::HomeButton},
        {"RotationButton360", &AdventureGameHandler::RotationButton360},
        {"ExtraUIForAdventureMode", &AdventureGameHandler::ExtraUIForAdventureMode},
        {"LevelText", &AdventureGameHandler::LevelText},
        {"TimerText", &AdventureGameHandler::TimerText},
        {"LevelNumber", &AdventureGameHandler::LevelNumber},
        {"Totaltime", &AdventureGameHandler::Totaltime},
        {"LevelTime", &AdventureGameHandler::LevelTime},
        {"runningTime", &AdventureGameHandler::runningTime},
        {"timeConsumed", &AdventureGameHandler::timeConsumed},
        {"isTimerStart", &AdventureGameHandler::isTimerStart},
        {"GameOverPanel", &AdventureGameHandler::GameOverPanel},
        {"AveragePopText", &AdventureGameHandler::AveragePopText},
        {"BubblePressedText", &AdventureGameHandler::BubblePressedText},
        {"GameOverLevelText", &AdventureGameHandler::GameOverLevelText},
    },
    {"Instance", &AdventureGameHandler::Instance});
}  // namespace

void AdventureGameHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void AdventureGameHandler::awake() { claimSingleton(Instance); }

void AdventureGameHandler::start() { AddingReferencesFromPopGameHandler(); }

void AdventureGameHandler::update() {
  if (!isTimerStart) return;
  updateTime();
  engine().keepAwake();  // the clock shows every frame
}

void AdventureGameHandler::AddingReferencesFromPopGameHandler() {
  auto* pops = PopsGameHandler::Instance.get();
  if (!pops) {
    engine::debugLog("AdventureGameHandler: no PopsGameHandler to borrow the toys from");
    return;
  }
  // The borrowed toys go behind those already in the list, which keep their indexes.
  // AdventureDifficulty has to match this combined list in length and order, since LevelChoice
  // ignores it when the sizes differ.
  AdventurePops.insert(AdventurePops.end(), pops->DefaultModels.begin(), pops->DefaultModels.end());
  ModelsArea = pops->ModelsArea;
  GameBgImage = pops->GameBgImage;
  HomeButton = pops->HomeButton;
}

void AdventureGameHandler::StartAdventureMode() {
  if (AdventurePops.empty()) {
    engine::debugLog("StartAdventureMode: there are no toys to play");
    return;
  }
  // The toy is drawn before StartVariableSettings sets isTimerStart, so with the clock stopped
  // RegenerateRandomModel chooses for level 1. After that call it would take the start for a won
  // level and choose for level 2.
  RegenerateRandomModel();
  show(RotationButton360, false);
  show(ExtraUIForAdventureMode, true);
  StartVariableSettings();
  if (auto* ui = UIHandler::Instance.get()) ui->ActivateGamePlay();
  RefreshHomeButtonActions();
}

// Totaltime itself is never changed by play. LevelTime is the allowance that shrinks from level to
// level, and runningTime is what is left of it.
void AdventureGameHandler::StartVariableSettings() {
  LevelNumber = 1;
  timeConsumed = 0.0f;
  TotalPops = 0;
  write(LevelText, engine::tr("Level %d", LevelNumber));
  isTimerStart = true;
  LevelTime = Totaltime;
  runningTime = Totaltime;
}

// The home button is borrowed from PopsGameHandler, so its listeners are cleared first: a click
// then only asks for confirmation, and repeated games do not stack listeners. The listener looks
// the component up through a reference at each click and does nothing once it is gone.
void AdventureGameHandler::RefreshHomeButtonActions() {
  auto* button = HomeButton.get();
  if (!button) return;
  button->onClick.removeAllListeners();
  auto self = refAs<AdventureGameHandler>();
  button->onClick.addListener("AdventureGameHandler.ConfirmExit", [self] {
    if (auto* a = self.get()) a->ConfirmExit();
  });
}

// Gives an index from 0 to count - 1, both included. A count of 0 also gives 0, so a caller that
// indexes with the result must rule out an empty list itself.
int AdventureGameHandler::draw(int count) {
  if (count <= 1) return 0;
  return std::uniform_int_distribution<int>(0, count - 1)(random);
}

std::vector<int> AdventureGameHandler::LevelChoice(int level) const {
  const int toys = static_cast<int>(AdventurePops.size());
  std::vector<int> order(static_cast<size_t>(toys));
  for (int i = 0; i < toys; ++i) order[size_t(i)] = i;
  // Past this line there are more than kLevelChoice toys, which keeps the upper bound of the clamp
  // below positive and the window inside the list.
  if (AdventureDifficulty.size() != AdventurePops.size() || toys <= kLevelChoice) return order;
  // The sort is stable, so toys of equal difficulty keep their list order and a level gets the
  // same window each time.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return AdventureDifficulty[size_t(a)] < AdventureDifficulty[size_t(b)]; });
  // With 8 toys the window starts at 0 for level 1 (ranks 0 to 4), at 2 for level 3 (ranks 2 to
  // 6), and stays at 3 from level 4 on (ranks 3 to 7).
  const int first = std::clamp(level - 1, 0, toys - kLevelChoice);
  return {order.begin() + first, order.begin() + first + kLevelChoice};
}

void AdventureGameHandler::RegenerateRandomModel() {
  const int toys = static_cast<int>(AdventurePops.size());
  if (toys == 0) return;
  // A running clock means a level was just won: the toy is for the next one.
  const std::vector<int> choice = LevelChoice(isTimerStart ? LevelNumber + 1 : 1);
  const int count = static_cast<int>(choice.size());
  int m = choice[size_t(draw(count))];
  // With a single toy there is no other one to choose.
  while (count > 1 && m == last_model_index) m = choice[size_t(draw(count))];
  auto* catalogue = MaterialHandler::Instance.get();
  int b = draw(catalogue ? static_cast<int>(catalogue->page_sprites_list.size()) : 0);
  PlayRandomModel(m, b);
}

void AdventureGameHandler::PlayRandomModel(int model_index, int bg_index) {
  if (model_index < 0 || static_cast<size_t>(model_index) >= AdventurePops.size()) {
    engine::debugLog("PlayRandomModel: no adventure toy at index " + std::to_string(model_index) + " (there are " +
                     std::to_string(AdventurePops.size()) + ")");
    return;
  }
  auto* area = ModelsArea.get();
  if (!area) {
    engine::debugLog("PlayRandomModel: no models area to create the toy under");
    return;
  }
  // Set only after the checks above, so a refused call leaves the previous toy as the one
  // RegenerateRandomModel avoids repeating.
  last_model_index = model_index;
  engine::Object* toy = engine::instantiate(AdventurePops[size_t(model_index)], *area);
  if (!toy) return;
  currentSelectedModel = toy->ref();
  current_pop_parent = engine::refOf(toy->get<AllPopChecker>());
  if (auto* checker = current_pop_parent.get()) checker->isAdventureMode = true;
  if (auto* bg = GameBgImage.get()) {
    auto* catalogue = MaterialHandler::Instance.get();
    bg->sprite = catalogue ? catalogue->GetCurrentPageSprite(bg_index) : nullptr;
  }
}

// The game ends only below zero, so exactly 0 left still plays on for that frame. On the final
// frame TimerText is not rewritten and keeps its last reading. As timeConsumed runs on across
// levels, the average in the summary covers the whole game.
void AdventureGameHandler::updateTime() {
  const float dt = engine().time().deltaTime;
  runningTime -= dt;
  timeConsumed += dt;
  if (runningTime < 0.0f) {
    isTimerStart = false;
    GameOver();
    return;
  }
  write(TimerText, ClockText(runningTime));
}

std::string AdventureGameHandler::ClockText(float running_time) {
  // The time left, cut down (never rounded up) to whole hundredths, so the
  // seconds never show a second that is not left and the hundredths run
  // 99 to 00; the thousandth first absorbs the float's noise (7.8 is
  // 7.7999...). Less than nothing reads as nothing.
  const long long thousandths = std::llround(std::max(0.0, static_cast<double>(running_time)) * 1000.0);
  // For 12.345 s there are 12345 thousandths, cut to 1234 hundredths and shown as 12 and 34.
  // Seconds are not split into minutes: 75 s shows as 75 and 00.
  const long long hundredths = thousandths / 10;
  return twoDigits(hundredths / 100) + ":<size=60>" + twoDigits(hundredths % 100) + "</size>";
}

std::string AdventureGameHandler::AverageText(int32_t total_pops, float time_consumed) {
  const float average = static_cast<float>(total_pops) / time_consumed;
  // A game with no time consumed divides by zero: 0 pops give NaN and 5 pops give Infinity. Both
  // must leave here, because the digit work below relies on a decimal point.
  if (!std::isfinite(average)) return average != average ? "NaN" : (average > 0 ? "Infinity" : "-Infinity");
  // The exact value of the float, then two decimals with halves away from
  // zero (printf would round an exact half to even).
  char buf[80];
  // The largest float has 39 digits before the point, so with the point, 20 decimals and the
  // terminator the text takes at most 61 of the 80 characters.
  std::snprintf(buf, sizeof buf, "%.20f", static_cast<double>(std::fabs(average)));
  std::string digits(buf);
  const size_t point = digits.find('.');
  // The point is left out so that a carry can run from the decimals into the whole part. 5 pops in
  // 8 s make 0.625: kept is 062, the third decimal 5 raises it to 063, and the result is 0.63.
  std::string kept = digits.substr(0, point) + digits.substr(point + 1, 2);
  if (digits[point + 3] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[size_t(i)] == '9') kept[size_t(i--)] = '0';
    // Every digit was a 9 and is now 0, so the number grows by one digit: 9.996 keeps 999, turns
    // into 000, then 1000, and reads 10.00.
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[size_t(i)];
  }
  std::string out = kept.substr(0, kept.size() - 2) + "." + kept.substr(kept.size() - 2);
  return (average < 0 ? "-" : "") + out;
}

void AdventureGameHandler::CountAllPopped() { ++TotalPops; }

// The order of the three steps matters. The old toy goes first because RegenerateRandomModel
// overwrites currentSelectedModel, and a later destroy would hit the new toy. The level is raised
// last because the draw already adds one to LevelNumber.
void AdventureGameHandler::ModelCompletedSuccess() {
  DestroyCurrentModel();
  RegenerateRandomModel();
  TimerAndLevelUpdation();
}

void AdventureGameHandler::DestroyCurrentModel() {
  if (auto* toy = currentSelectedModel.get()) engine().destroy(toy);
}

void AdventureGameHandler::TimerAndLevelUpdation() {
  isTimerStart = false;
  ++LevelNumber;
  // With a Totaltime of 30, level 2 gets 29 s and level 31 gets 0 s, so there the first tick of
  // any length ends the game.
  LevelTime -= 1.0f;
  write(LevelText, engine::tr("Level %d", LevelNumber));
  isTimerStart = true;
  // Time left over from the won level is dropped.
  runningTime = LevelTime;
}

// The toy is only locked here, not destroyed; it stays until GoToHome or DestroyCurrentModel
// removes it.
void AdventureGameHandler::GameOver() {
  if (auto* checker = current_pop_parent.get()) {
    checker->isPopAllowed = false;
    // A flip in the last second would allow presses again after game over,
    // and a completed toy would start a level on a finished game.
    checker->cancelInvoke("AllowAgain");
  }
  isTimerStart = false;
  if (auto* sound = SoundHandler::Instance.get()) sound->PlayGameOverSound();
  GameOverCalculations();
  show(GameOverPanel, true);
}

// The level shown is the one that ran out of time, not the last one won.
void AdventureGameHandler::GameOverCalculations() {
  write(GameOverLevelText, std::to_string(LevelNumber));
  write(BubblePressedText, std::to_string(TotalPops));
  write(AveragePopText, AverageText(TotalPops, timeConsumed));
}

// Presses are blocked while the question is open, and StayOnGame allows them again. isTimerStart
// is left as it is, so update goes on calling updateTime meanwhile.
void AdventureGameHandler::ConfirmExit() {
  if (auto* ui = UIHandler::Instance.get()) ui->ActivateStopAdventure(true);
  if (auto* checker = current_pop_parent.get()) checker->isPopAllowed = false;
}

void AdventureGameHandler::StayOnGame() {
  if (auto* ui = UIHandler::Instance.get()) ui->ActivateStopAdventure(false);
  if (auto* checker = current_pop_parent.get()) checker->isPopAllowed = true;
}

// Serves both a confirmed exit and a finished game. Clearing isTimerStart also makes the next
// StartAdventureMode draw its toy for level 1.
void AdventureGameHandler::GoToHome() {
  if (auto* sound = SoundHandler::Instance.get()) sound->StopBgMusic();
  show(RotationButton360, true);
  show(ExtraUIForAdventureMode, false);
  if (auto* ui = UIHandler::Instance.get()) ui->OffGamePlay();
  isTimerStart = false;
  if (auto* toy = currentSelectedModel.get()) engine().destroy(toy);
  UpdateRankings();
}

// What is handed over is the global pop counter; TotalPops serves the game-over summary.
void AdventureGameHandler::UpdateRankings() {
  // Added to what is still pending (a hand-over whose read failed), not
  // replacing it, so no pops are lost.
  HighScores::HandOverGlobalCounter("AdventureGameHandler");
}

}  // namespace game
