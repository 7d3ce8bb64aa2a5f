#pragma once
// "Last bubble loses": two players take turns on one toy; a turn pops one
// or more bubbles of one row (or ring) and ends with Done; whoever pops the
// last bubble loses. Against the computer at three levels, or two players
// passing the phone. The rules (LastBubbleRules.h) decide the computer's
// moves; this controller holds the screen, the toy and whose turn it is.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/scene/Audio.h"
#include "engine/scene/UI.h"
#include "game/play/LastBubbleRules.h"
#include "game/toy/AllPopChecker.h"

namespace game {

class LastBubbleGameHandler : public engine::Component {
 public:
  POPIT_COMPONENT(LastBubbleGameHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<LastBubbleGameHandler> Instance;

  // Modes of StartGame.
  static constexpr int32_t Easy = 0, Medium = 1, Hard = 2, TwoPlayers = 3;

  // The menu's button: the choice of opponent.
  void OpenSetup();
  void CloseSetup();
  // A new game on the next toy.
  void StartGame(int mode);
  // The player's finger over bubble i of the toy.
  void PlayerPops(int bubble_index);
  // Ends the turn of the player to move, once they have popped.
  void DoneTurn();
  void OpenRules();
  void CloseRules();
  void ConfirmExit();
  void StayOnGame();
  void GoToHome();
  void PlayAgain();

  // Content: the toys and the row (or ring) of each of their bubbles.
  std::vector<std::shared_ptr<engine::Template>> Models;
  std::vector<std::vector<int32_t>> ModelRows;
  // The game's own canvas, shown while the setup or the game is.
  engine::Ref<engine::Object> Root;
  engine::Ref<engine::Object> MenuCanvas;
  engine::Ref<engine::Object> GameScreen;
  engine::Ref<engine::Object> ModelsArea;
  engine::Ref<engine::Object> SetupPanel;
  engine::Ref<engine::Object> RulesPanel;
  engine::Ref<engine::Object> LeavePanel;
  engine::Ref<engine::Object> ResultPanel;
  engine::Ref<engine::Image> GameBgImage;
  engine::Ref<engine::Image> TurnBanner;
  engine::Ref<engine::Text> TurnText;
  engine::Ref<engine::Text> HintText;
  engine::Ref<engine::Text> ModeText;
  engine::Ref<engine::Button> DoneButton;
  engine::Ref<engine::Text> ResultTitle;
  engine::Ref<engine::Text> ResultNote;
  std::shared_ptr<engine::AudioClip> WinClip;
  std::shared_ptr<engine::AudioClip> LoseClip;
  // The banner's colour for the first player and for the second (or the computer).
  engine::Vec4 FirstColor{0.97f, 0.55f, 0.70f, 1};
  engine::Vec4 SecondColor{0.47f, 0.67f, 0.97f, 1};
  float computerThinkSeconds = 0.7f;
  float computerPopSeconds = 0.35f;

  // The game as it stands.
  int32_t mode = Easy;
  int32_t model_index = -1;
  int32_t current_player = 0;  // 0 the first player (you), 1 the second (the computer)
  int32_t turn_row = -1;       // the row this turn pops from, once it has begun
  int32_t turn_pops = 0;
  int32_t winner = -1;
  bool isGameOver = false;
  last_bubble::Rows rows_left;
  std::vector<int32_t> rowOf;  // of each bubble of the current toy
  engine::Ref<engine::Object> currentSelectedModel;
  engine::Ref<AllPopChecker> current_pop_parent;

  // Draws the computer's easy and medium moves; tests seed it.
  std::mt19937 random{std::random_device{}()};

 private:
  bool computerPlays() const { return mode != TwoPlayers; }
  bool computersTurn() const { return computerPlays() && current_player == 1; }
  std::string playerName(int player) const;
  bool createToy();
  void destroyToy();
  void pop(int bubble_index);
  void nextTurn();
  void showTurn();
  void finish();
  void hint(const std::string& text);
  static void show(const engine::Ref<engine::Object>& o, bool on);
  // Shows one part of the game's canvas, and the canvas.
  void showOnRoot(const engine::Ref<engine::Object>& part);
  engine::Routine ComputerTurn();
};

}  // namespace game
