/*
 * Runs a match in which whoever pops the last bubble loses, against the computer or between two
 * people. StartGame tears down the previous toy, creates the next one, counts its bubbles into
 * rows_left and picks who opens. From then on PlayerPops and the ComputerTurn routine both go
 * through pop, which keeps rows_left, turn_row and turn_pops in step with the toy. The turn passes
 * in nextTurn, reached from DoneTurn or from the end of the routine, and pop calls finish when no
 * bubble is left. showTurn draws from this shared state, so it has to run after the state changes.
 */
#include "game/play/LastBubbleGameHandler.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Translate.h"
#include "game/creation/DataBase.h"
#include "game/leaderboard/HighScores.h"
#include "game/play/LastBubbleDetector.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/MaterialHandler.h"
#include "game/toy/MouseDownDetector.h"

namespace game {

// What the scene's buttons are bound to.
POPIT_OPERATION(LastBubbleGameHandler, OpenSetup);
POPIT_OPERATION(LastBubbleGameHandler, CloseSetup);
POPIT_OPERATION(LastBubbleGameHandler, StartGame);
POPIT_OPERATION(LastBubbleGameHandler, DoneTurn);
POPIT_OPERATION(LastBubbleGameHandler, OpenRules);
POPIT_OPERATION(LastBubbleGameHandler, CloseRules);
POPIT_OPERATION(LastBubbleGameHandler, ConfirmExit);
POPIT_OPERATION(LastBubbleGameHandler, StayOnGame);
POPIT_OPERATION(LastBubbleGameHandler, GoToHome);
POPIT_OPERATION(LastBubbleGameHandler, PlayAgain);

engine::Ref<LastBubbleGameHandler> LastBubbleGameHandler::Instance;

namespace {

constexpr double kResultDelaySeconds = 0.8;

// `text` is English: shown in the player's language.
void setText(const engine::Ref<engine::Text>& t, const std::string& text) {
  if (auto* label = t.get()) label->setCaption(text);
}
}  // namespace

namespace {
const engine::FieldTable<LastBubbleGameHandler> fieldTable(
    {
        {"Models", &LastBubbleGameHandler::Models},
        {"ModelRows", &LastBubbleGameHandler::ModelRows},
        {"mode", &LastBubbleGameHandler::mode},
        {"model_index", &LastBubbleGameHandler::model_index},
        {"current_player", &LastBubbleGameHandler::current_player},
        {"turn_row", &LastBubbleGameHandler::turn_row},
        {"turn_pops", &LastBubbleGameHandler::turn_pops},
        {"rows_left", &LastBubbleGameHandler::rows_left},
        {"isGameOver", &LastBubbleGameHandler::isGameOver},
        {"winner", &LastBubbleGameHandler::winner},
        {"currentSelectedModel", &LastBubbleGameHandler::currentSelectedModel},
    },
    {"Instance", &LastBubbleGameHandler::Instance});
}  // namespace

void LastBubbleGameHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void LastBubbleGameHandler::awake() { claimSingleton(Instance); }

void LastBubbleGameHandler::show(const engine::Ref<engine::Object>& o, bool on) {
  if (auto* obj = o.get()) obj->setActive(on);
}

void LastBubbleGameHandler::showOnRoot(const engine::Ref<engine::Object>& part) {
  // Both go on before the layout below, so that it covers the part just shown.
  show(Root, true);
  show(part, true);
  // Hidden, the game's canvas is not laid out; laid out now, what it shows
  // is in place for this frame's drawing and the next press.
  if (auto* root = Root.get())
    if (auto* canvas = root->get<engine::Canvas>()) canvas->layout(engine().screenSize());
}

void LastBubbleGameHandler::OpenSetup() { showOnRoot(SetupPanel); }

void LastBubbleGameHandler::CloseSetup() {
  show(SetupPanel, false);
  auto* screen = GameScreen.get();
  // The canvas goes off only when the game screen isn't showing: closing the setup during a game
  // leaves the game in view.
  if (!screen || !screen->activeSelf()) show(Root, false);
}

// Returns false when nothing can be played, and StartGame then stops. On success rowOf has one
// entry for each entry of AllPops, and rows_left holds the count of each row.
bool LastBubbleGameHandler::createToy() {
  auto* area = ModelsArea.get();
  if (Models.empty() || !area) {
    engine::debugLog("LastBubbleGameHandler: no toys or no area to play on; nothing is played");
    return false;
  }
  // The index starts at -1, so the first game gets toy 0 and later ones go round: with three toys,
  // 2 becomes (2 + 1) % 3 = 0.
  model_index = (model_index + 1) % int32_t(Models.size());
  engine::Object* toy = engine::instantiate(Models[size_t(model_index)], *area);
  auto* checker = toy ? toy->get<AllPopChecker>() : nullptr;
  if (!checker) return false;
  currentSelectedModel = toy->ref();
  current_pop_parent = engine::refOf(checker);
  // Bubbles that ModelRows says nothing about stay in row 0. Negative entries are raised to 0
  // below, because these values index rows_left.
  rowOf.assign(checker->AllPops.size(), 0);
  if (size_t(model_index) < ModelRows.size())
    for (size_t i = 0; i < rowOf.size() && i < ModelRows[size_t(model_index)].size(); ++i)
      rowOf[i] = std::max(0, ModelRows[size_t(model_index)][i]);
  // One count per row number up to the highest in use: rowOf {0, 0, 1, 1, 1} gives two counts,
  // which the next loop fills to {2, 3}.
  rows_left.assign(size_t(*std::max_element(rowOf.begin(), rowOf.end()) + 1), 0);
  for (int32_t r : rowOf) ++rows_left[size_t(r)];
  // The toy's own detectors would pop any bubble; the game's ask first.
  for (size_t i = 0; i < checker->AllPops.size(); ++i) {
    auto* pop = checker->AllPops[i].get();
    if (!pop) continue;
    if (auto* own = pop->object().get<MouseDownDetector>()) own->setEnabled(false);
    // The index is the position in AllPops, the same one rowOf and pop use, so a null entry is
    // skipped without renumbering the rest.
    pop->object().add<LastBubbleDetector>().bubble_index = int32_t(i);
  }
  return true;
}

void LastBubbleGameHandler::destroyToy() {
  // Waiting work has to end with the toy: a ComputerTurn left waiting would resume and pop bubbles
  // of the next toy, and a pending ShowResult would cover the new game.
  stopAllRoutines();
  cancelInvoke("ShowResult");
  if (auto* toy = currentSelectedModel.get()) engine().destroy(toy);
  currentSelectedModel.reset();
  current_pop_parent.reset();
}

void LastBubbleGameHandler::StartGame(int game_mode) {
  // Out-of-range modes still start a game: 7 becomes TwoPlayers and -1 becomes Easy.
  mode = std::clamp(game_mode, int(Easy), int(TwoPlayers));
  // Has to come before createToy, which overwrites the reference by which the old toy is found.
  destroyToy();
  show(SetupPanel, false);
  show(ResultPanel, false);
  show(MenuCanvas, false);
  showOnRoot(GameScreen);
  if (!createToy()) return;
  if (auto* bg = GameBgImage.get()) {
    auto* catalogue = MaterialHandler::Instance.get();
    // The pictures repeat after eight toys: model_index 9 takes page 9 % 8 = 1.
    bg->sprite = catalogue ? catalogue->GetCurrentPageSprite(model_index % 8) : nullptr;
  }
  if (auto* sound = SoundHandler::Instance.get()) sound->SetDefaultPopSound();
  setText(ModeText, mode == Easy     ? N_("vs Computer: Easy")
                    : mode == Medium ? N_("vs Computer: Medium")
                    : mode == Hard   ? N_("vs Computer: Hard")
                                     : N_("Two players"));
  // A replay arrives with the last game's result still set, so this is cleared before showTurn
  // reads it.
  isGameOver = false;
  winner = -1;
  turn_row = -1;
  turn_pops = 0;
  // Against the computer the player always gets the side that can win: the
  // computer opens a position that is lost for whoever moves first.
  current_player = computerPlays() && !last_bubble::toMoveWins(rows_left) ? 1 : 0;
  if (!DataBase::IsLastBubbleRulesSeen()) show(RulesPanel, true);
  showTurn();
  // The computer opens only on rows that are lost for the first to move: {1, 2, 3} has 1 ^ 2 ^ 3 =
  // 0, so it begins, while {2, 3} gives 1 and the player does.
  if (computersTurn()) startRoutine(ComputerTurn());
}

void LastBubbleGameHandler::hint(const std::string& text) { setText(HintText, text); }

void LastBubbleGameHandler::showTurn() {
  if (auto* banner = TurnBanner.get()) banner->color = current_player == 0 ? FirstColor : SecondColor;
  if (computerPlays())
    setText(TurnText, current_player == 0 ? N_("Your turn") : N_("Computer's turn"));
  else
    setText(TurnText, current_player == 0 ? N_("Player 1's turn") : N_("Player 2's turn"));
  if (computersTurn()) {
    // Once the computer has popped, the hint is left alone, so the count written by ComputerTurn
    // stays readable through its remaining pops.
    if (turn_pops == 0) hint(N_("The computer is thinking..."));
  } else if (turn_pops == 0)
    hint(N_("Pop one or more bubbles in one row"));
  else
    hint(N_("Pop more in this row, or tap Done"));
  if (auto* done = DoneButton.get()) {
    // A turn must pop at least one bubble, the same rule DoneTurn checks for itself.
    done->interactable = !isGameOver && !computersTurn() && turn_pops > 0;
    // Out of the way while the computer plays, and faded until there is a turn to end.
    done->object().setActive(!isGameOver && !computersTurn());
    if (auto* look = done->object().get<engine::Image>()) look->color.a = done->interactable ? 1.0f : 0.45f;
  }
}

// Shared by both sides. Whose turn it is and the one-row rule are for the caller to settle:
// PlayerPops tests them, and ComputerTurn picks only from its chosen row.
void LastBubbleGameHandler::pop(int bubble_index) {
  auto* checker = current_pop_parent.get();
  if (!checker || bubble_index < 0 || size_t(bubble_index) >= checker->AllPops.size()) return;
  auto* bubble = checker->AllPops[size_t(bubble_index)].get();
  if (!bubble || bubble->isFrontPopped) return;
  bubble->PopCheckingFront();
  if (!bubble->isFrontPopped) return;  // the toy refused it (turning, say)
  int row = rowOf[size_t(bubble_index)];
  // Counted only after the toy has accepted the pop, so rows_left never runs ahead of the toy and
  // computerMove doesn't plan on bubbles wrongly taken as gone.
  --rows_left[size_t(row)];
  turn_row = row;
  ++turn_pops;
  if (last_bubble::bubblesLeft(rows_left) == 0) {
    // The toy would turn over now that its front is all popped; the result
    // is shown on the toy as it was left, so it stays as it is.
    checker->CancelFlip();
    checker->isAtBackSide = false;
    checker->cancelInvoke("AllowAgain");
    // current_player is still the one who popped, which finish needs to name the winner, so the
    // turn must not pass first.
    finish();
    return;
  }
  showTurn();
}

void LastBubbleGameHandler::PlayerPops(int bubble_index) {
  if (isGameOver || computersTurn() || !current_pop_parent) return;
  if (bubble_index < 0 || size_t(bubble_index) >= rowOf.size()) return;
  auto* checker = current_pop_parent.get();
  auto* bubble = checker->AllPops[size_t(bubble_index)].get();
  // Tested ahead of the row, so a finger sliding over popped bubbles of another row doesn't bring
  // up the hint.
  if (!bubble || bubble->isFrontPopped) return;
  // The first pop of a turn fixes its row; until then turn_row is -1 and any row is open.
  if (turn_row >= 0 && rowOf[size_t(bubble_index)] != turn_row) {
    hint(N_("Only the row you began this turn"));
    return;
  }
  pop(bubble_index);
}

void LastBubbleGameHandler::DoneTurn() {
  if (isGameOver || computersTurn() || turn_pops == 0) return;
  nextTurn();
}

void LastBubbleGameHandler::nextTurn() {
  current_player = 1 - current_player;
  // Cleared before showTurn, which chooses the opening hint and the state of the Done button from
  // turn_pops.
  turn_row = -1;
  turn_pops = 0;
  showTurn();
  if (computersTurn()) startRoutine(ComputerTurn());
}

// Decides the whole move once, after the thinking pause, then pops it bubble by bubble. Other code
// can run during each wait, so the checker and isGameOver are read again on every round.
engine::Routine LastBubbleGameHandler::ComputerTurn() {
  co_await engine::Seconds(computerThinkSeconds);
  const auto level = mode == Easy     ? LastBubbleLevel::Easy
                     : mode == Medium ? LastBubbleLevel::Medium
                                      : LastBubbleLevel::Hard;
  LastBubbleMove move = last_bubble::computerMove(rows_left, level, random);
  // Written straight to the label instead of through setText, because trn already returns the
  // player's language, with the plural chosen by the count.
  if (auto* label = HintText.get())
    label->text = engine::trn("The computer pops %d bubble", "The computer pops %d bubbles", uint64_t(move.take));
  for (int k = 0; k < move.take; ++k) {
    auto* checker = current_pop_parent.get();
    if (!checker || isGameOver) co_return;
    int next = -1;
    // Takes the first standing bubble of the row in AllPops order: with rowOf {0, 1, 1} and row 1,
    // index 1 goes first and index 2 next.
    for (size_t i = 0; i < rowOf.size() && next < 0; ++i)
      if (rowOf[i] == move.row && checker->AllPops[i] && !checker->AllPops[i]->isFrontPopped) next = int(i);
    if (next < 0) break;
    pop(next);
    // Popping the last bubble ends the game inside pop; without this exit nextTurn would hand the
    // turn on after the result.
    if (isGameOver) co_return;
    co_await engine::Seconds(computerPopSeconds);
  }
  nextTurn();
}

void LastBubbleGameHandler::finish() {
  isGameOver = true;
  winner = 1 - current_player;  // who popped the last bubble loses
  // With isGameOver set this hides the Done button. It also writes turn texts, so it must run
  // before the result texts below replace them.
  showTurn();
  // Each sentence whole, so every language can say it its own way.
  const bool first = winner == 0;
  if (computerPlays()) {
    setText(ResultTitle, first ? N_("You win!") : N_("You lose"));
    setText(ResultNote, first ? N_("The computer popped the last bubble.") : N_("You popped the last bubble."));
    setText(TurnText, first ? N_("You win!") : N_("You lose"));
    hint(first ? N_("The computer popped the last bubble") : N_("You popped the last bubble"));
  } else {
    setText(ResultTitle, first ? N_("Player 1 wins!") : N_("Player 2 wins!"));
    setText(ResultNote, first ? N_("Player 2 popped the last bubble.") : N_("Player 1 popped the last bubble."));
    setText(TurnText, first ? N_("Player 1 wins!") : N_("Player 2 wins!"));
    hint(first ? N_("Player 2 popped the last bubble") : N_("Player 1 popped the last bubble"));
  }
  auto* sound = SoundHandler::Instance.get();
  if (auto* jingles = sound ? sound->CreatedSuccessSource.get() : nullptr) {
    // In a game of two, somebody always wins.
    jingles->clip = computerPlays() && winner == 1 ? LoseClip : WinClip;
    jingles->play();
  }
  // A moment to see the last bubble go before the summary covers the toy.
  invoke("ShowResult", kResultDelaySeconds, [this] { show(ResultPanel, true); });
}

void LastBubbleGameHandler::OpenRules() { show(RulesPanel, true); }

void LastBubbleGameHandler::CloseRules() {
  show(RulesPanel, false);
  // Saved on closing, so StartGame no longer opens the panel by itself; OpenRules still does.
  DataBase::SaveLastBubbleRulesSeen(true);
}

void LastBubbleGameHandler::ConfirmExit() { show(LeavePanel, true); }
void LastBubbleGameHandler::StayOnGame() { show(LeavePanel, false); }

void LastBubbleGameHandler::GoToHome() {
  // Comes first, so no computer pop or delayed result panel can arrive once the screens are
  // hidden.
  destroyToy();
  show(LeavePanel, false);
  show(ResultPanel, false);
  show(RulesPanel, false);
  show(GameScreen, false);
  show(Root, false);
  show(MenuCanvas, true);
  if (auto* sound = SoundHandler::Instance.get()) sound->StopBgMusic();
  // The game's pops count for the country too.
  HighScores::HandOverGlobalCounter("LastBubbleGameHandler");
}

// mode still holds the last choice, but StartGame moves on to the next toy, so a replay uses the
// same one only if Models has a single entry.
void LastBubbleGameHandler::PlayAgain() { StartGame(mode); }

}  // namespace game
