#pragma once
// The leaderboard view: the top rows with name, score and flag, downloaded
// as soon as the rows are shown and every 6 seconds of game time while they
// stay shown.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/UI.h"
#include "game/leaderboard/PlayerScore.h"

namespace game {

class HighScores;

class DisplayHighscores : public engine::Component {
 public:
  POPIT_COMPONENT(DisplayHighscores)
  void inspect(engine::Inspector& out) const override;
  void onEnable() override;
  void start() override;

  // One entry per row, first row first; rNames sets the number of rows.
  std::vector<engine::Ref<engine::Text>> rNames;
  std::vector<engine::Ref<engine::Text>> rScores;
  std::vector<engine::Ref<engine::Image>> flags;
  engine::Ref<HighScores> myScores;
  // A line under the title saying why the rows are not current; hidden while they are.
  engine::Ref<engine::Text> status;

  static constexpr double kRefreshSeconds = 6.0;

  // Shows the rows; rows past the list's end show "-" and keep their flag.
  void SetScoresToMenu(const std::vector<PlayerScore>& highscoreList);
  // The status line: why the last download gave no rows, or empty once one did.
  void ShowProblem(const std::string& line);
  // Whether the rows are on the screen: a row's name label is active (the
  // labels may sit on a panel that is hidden while this object stays active).
  bool isShown() const;

 private:
  engine::Routine RefreshHighscores();
  engine::Routine SetFlag(engine::Ref<engine::Image> flag, std::string country_name);

  bool firstStartDone_ = false;
};

}  // namespace game
