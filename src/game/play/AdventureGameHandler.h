#pragma once
// The adventure mode: timed levels on random built-in toys and backgrounds,
// each level one second shorter than the last, ending in a game-over summary.
// Given a difficulty per toy, early levels draw from the easiest toys and
// each level moves the choice one toy harder.
// It borrows the relax controller's toys, models area, background image and
// home button when it first starts.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/scene/UI.h"
#include "game/toy/AllPopChecker.h"

namespace game {

class AdventureGameHandler : public engine::Component {
 public:
  POPIT_COMPONENT(AdventureGameHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;
  void start() override;
  void update() override;

  static engine::Ref<AdventureGameHandler> Instance;

  void StartAdventureMode();
  void ConfirmExit();
  void StayOnGame();
  void GoToHome();
  // Reports of the toy: one bubble action, and both sides done.
  void CountAllPopped();
  void ModelCompletedSuccess();
  void DestroyCurrentModel();
  void RegenerateRandomModel();
  void PlayRandomModel(int model_index, int bg_index);

  // The clock text for a time left, e.g. 7.8 s -> "07:<size=60>80</size>"
  // and 0.996 s -> "00:<size=60>99</size>".
  static std::string ClockText(float running_time);
  // Actions per second with exactly two decimals, halves away from zero.
  static std::string AverageText(int32_t total_pops, float time_consumed);

  std::vector<std::shared_ptr<engine::Template>> AdventurePops;
  // One a toy, in the order of AdventurePops (higher is harder); empty
  // draws from every toy at every level.
  std::vector<int32_t> AdventureDifficulty;
  // How many toys a level draws from when difficulties are given.
  static constexpr int kLevelChoice = 5;
  int32_t TotalPops = 0;
  engine::Ref<engine::Object> currentSelectedModel;
  engine::Ref<AllPopChecker> current_pop_parent;
  engine::Ref<engine::Object> ModelsArea;
  engine::Ref<engine::Image> GameBgImage;
  engine::Ref<engine::Button> HomeButton;
  engine::Ref<engine::Object> RotationButton360;
  engine::Ref<engine::Object> ExtraUIForAdventureMode;
  engine::Ref<engine::Text> LevelText;
  engine::Ref<engine::Text> TimerText;
  int32_t LevelNumber = 0;
  float Totaltime = 30.0f;
  float LevelTime = 0.0f;
  float runningTime = 0.0f;
  float timeConsumed = 0.0f;
  bool isTimerStart = false;
  engine::Ref<engine::Object> GameOverPanel;
  engine::Ref<engine::Text> AveragePopText;
  engine::Ref<engine::Text> BubblePressedText;
  engine::Ref<engine::Text> GameOverLevelText;

  // Draws the toys and backgrounds; tests seed it.
  std::mt19937 random{std::random_device{}()};

 private:
  void AddingReferencesFromPopGameHandler();
  void StartVariableSettings();
  void RefreshHomeButtonActions();
  void TimerAndLevelUpdation();
  void updateTime();
  void GameOver();
  void GameOverCalculations();
  void UpdateRankings();
  int draw(int count);
  // The toys a level may play, by index: all of them, or a window of
  // kLevelChoice toys in order of difficulty that moves up with the level.
  std::vector<int> LevelChoice(int level) const;

  // Lives for the whole run: the first toy of a game differs from the last
  // toy of the game before, and the first game never starts with toy 0.
  int32_t last_model_index = 0;
};

}  // namespace game
