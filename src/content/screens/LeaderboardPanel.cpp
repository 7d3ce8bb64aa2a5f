#include "content/screens/LeaderboardPanel.h"

#include "content/components/FlagSlot.h"
#include "content/components/TopTenLook.h"
#include "content/widgets/Layout.h"
#include "engine/scene/UI.h"
#include "game/leaderboard/DisplayHighscores.h"
#include "game/leaderboard/HighScores.h"

namespace content {

using namespace engine;
using namespace game;

DisplayHighscores& buildLeaderboardClient(Object& parent, const std::string& name) {
  auto& board = parent.addChild(name);
  board.add<HighScores>();
  return board.add<DisplayHighscores>();
}

Object& buildLeaderboardPanel(Object& parent, DisplayHighscores& view, const std::string& name) {
  const Vec4 ink{0.24f, 0.18f, 0.34f, 1.0f};
  const Vec4 soft{0.45f, 0.38f, 0.56f, 1.0f};
  // Rows tall enough for a long name in three lines of letters that still read on a small phone.
  constexpr float kRowHeight = 134.0f, kTop = 190.0f;

  auto& panel = parent.addChild(name);
  // Across the screen but for a margin: a wider screen's rows have room for a long name in fewer lines.
  place(panel, {0, 0.5f}, {1, 0.5f}, {0, 0}, {-40, kTop + kRowHeight * kLeaderboardRows + 40});
  // Opaque: the menu's words must not show between the rows.
  auto& bg = panel.add<Image>();
  bg.color = {1.0f, 0.97f, 0.99f, 1.0f};
  bg.cornerRadius = 48.0f;

  auto& title = panel.addChild("Title");
  place(title, {0, 1}, {1, 1}, {0, -30}, {-60, 90}, {0.5f, 1.0f});
  label(title, "Top Countries", 64, ink, true);

  // Why the rows are not current, while they are not: one line under the title.
  auto& status = panel.addChild("Status");
  place(status, {0, 1}, {1, 1}, {0, -122}, {-60, 56}, {0.5f, 1.0f});
  auto& statusText = label(status, std::string(), 38, soft, false);
  statusText.minFontSize = 36;
  status.setActive(false);
  view.status = refOf(&statusText);

  auto& look = panel.add<TopTenLook>();
  look.top = kTop;
  look.rowHeight = kRowHeight;
  look.foot = 40;
  for (int i = 0; i < kLeaderboardRows; ++i) {
    auto& row = panel.addChild("Row" + std::to_string(i));
    place(row, {0, 1}, {1, 1}, {0, -kTop - kRowHeight * i}, {-60, kRowHeight - 8}, {0.5f, 1.0f});
    // Every other row striped; any row may be marked as the player's own.
    auto& stripe = row.add<Image>();
    stripe.color = i % 2 == 0 ? Vec4{0.96f, 0.9f, 0.97f, 1.0f} : Vec4{0.96f, 0.9f, 0.97f, 0.0f};
    stripe.cornerRadius = 24.0f;
    look.rows.push_back({row.ref(), {}, refOf(&stripe), stripe.color});
    auto& rank = row.addChild("Rank");
    place(rank, {0, 0.5f}, {0, 0.5f}, {20, 0}, {70, 80}, {0, 0.5f});
    label(rank, std::to_string(i + 1), 44, soft, true, TextAlign::Right);

    auto& flag = row.addChild("Flag");
    place(flag, {0, 0.5f}, {0, 0.5f}, {110, 0}, {105, 70}, {0, 0.5f});
    auto& flagImage = flag.add<Image>();
    flagImage.preserveAspect = true;
    flagImage.cornerRadius = 10.0f;
    flagImage.color = flag.add<FlagSlot>().emptyColor;

    auto& country = row.addChild("Name");
    place(country, {0, 0.5f}, {1, 0.5f}, {240, 0}, {-550, 126}, {0, 0.5f});
    auto& nameText = label(country, std::string(), 44, ink, false, TextAlign::Left);
    nameText.minFontSize = 36;  // names come from the service: a long one shrinks into three lines

    auto& score = row.addChild("Score");
    place(score, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {290, 80}, {1, 0.5f});
    auto& scoreText = label(score, std::string(), 44, ink, true, TextAlign::Right);
    scoreText.minFontSize = 36;  // up to ten digits

    look.rows.back().name = refOf(&nameText);
    view.rNames.push_back(refOf(&nameText));
    view.rScores.push_back(refOf(&scoreText));
    view.flags.push_back(refOf(&flagImage));
  }
  // The player's own country, when it is not among the rows shown.
  auto& own = panel.addChild("Own");
  place(own, {0, 1}, {1, 1}, {0, -kTop}, {-60, kRowHeight - 8}, {0.5f, 1.0f});
  auto& ownStripe = own.add<Image>();
  ownStripe.color = look.mine;
  ownStripe.cornerRadius = 24.0f;
  auto& ownRank = own.addChild("Rank");
  place(ownRank, {0, 0.5f}, {0, 0.5f}, {20, 0}, {70, 80}, {0, 0.5f});
  auto& ownName = own.addChild("Name");
  place(ownName, {0, 0.5f}, {1, 0.5f}, {110, 0}, {-350, 80}, {0, 0.5f});
  auto& ownScore = own.addChild("Score");
  place(ownScore, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {240, 80}, {1, 0.5f});
  look.ownRank = refOf(&label(ownRank, std::string(), 44, soft, true, TextAlign::Right));
  Text& ownNameText = label(ownName, std::string(), 44, ink, true, TextAlign::Left);
  ownNameText.minFontSize = 24;
  look.ownName = refOf(&ownNameText);
  Text& ownScoreText = label(ownScore, std::string(), 44, ink, true, TextAlign::Right);
  ownScoreText.minFontSize = 28;
  look.ownScore = refOf(&ownScoreText);
  own.setActive(false);
  look.own = own.ref();
  return panel;
}

}  // namespace content
