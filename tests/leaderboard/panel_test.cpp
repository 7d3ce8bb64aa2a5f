// The menu's leaderboard panel, built from its recipe, filled from the peer.
#include "content/screens/LeaderboardPanel.h"
#include "leaderboard_fixture.h"

using namespace game;

namespace {

using namespace engine;

using lbtest::LeaderboardTest;

// Builds the client and the panel from their recipes, opens the scene and lets the peer's list
// arrive. Texts and a flag are then looked up by object path, which proves that the view's row
// arrays point at the objects on the canvas.
TEST_F(LeaderboardTest, PanelRecipeWiresTenRowsIntoTheView) {
  set([](auto& s) { s.top = "Norway|12\nJapan|7"; });
  e.registerScene("Menu", [](engine::Scene& s) {
    auto& canvas = s.addRoot("Canvas");
    canvas.add<engine::RectTransform>();
    canvas.add<engine::Canvas>();
    content::buildLeaderboardPanel(canvas, content::buildLeaderboardClient(s.addRoot("Handlers")));
  });
  e.openScene("Menu");
  ASSERT_TRUE(e.find("Canvas/Leaderboard"));
  auto* client = e.find("Handlers/HighScores");
  ASSERT_TRUE(client);
  auto* v = client->get<DisplayHighscores>();
  // Both components must sit on the one client object, and v is dereferenced from here on.
  ASSERT_TRUE(v && client->get<HighScores>());
  ASSERT_EQ(v->rNames.size(), 10u);
  ASSERT_EQ(v->rScores.size(), 10u);
  ASSERT_EQ(v->flags.size(), 10u);
  ASSERT_TRUE(frameUntil([&] { return v->rNames[1]->text == "Japan"; }));
  EXPECT_EQ(e.find("Canvas/Leaderboard/Row0/Score")->get<engine::Text>()->text, "12");
  // With two rows sent, the last row shows a dash, so it is wired as well.
  EXPECT_EQ(e.find("Canvas/Leaderboard/Row9/Name")->get<engine::Text>()->text, "-");
  ASSERT_TRUE(
      frameUntil([&] { return e.find("Canvas/Leaderboard/Row1/Flag")->get<engine::Image>()->sprite != nullptr; }));
}

}  // namespace
