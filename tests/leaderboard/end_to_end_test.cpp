// The whole chain on this machine: the game's own popit-services, country
// detection, a hand-over, and the view with its flags.
#include "app/LocalServices.h"
#include "leaderboard_fixture.h"

namespace {

using namespace engine;
using namespace game;

TEST(LeaderboardEndToEnd, LocalServicesServeDetectionAddsAndTheView) {
  testing_support::TempDir dir;
  app::LocalServices local;  // outlives the engine, as in the game
  engine::Engine e;
  e.setWeb(engine::makeCurlWeb());
  e.settings().local.country = "C\xc3\xb4te d'Ivoire";
  std::string error;
  ASSERT_TRUE(local.start(e.settings(), dir.path(), error)) << error;

  e.registerScene("Board", [](engine::Scene& s) {
    auto& board = s.addRoot("Board");
    board.add<HighScores>();
    auto& view = board.add<DisplayHighscores>();
    for (int i = 0; i < 10; ++i) {
      auto& row = board.addChild("Row" + std::to_string(i));
      view.rNames.push_back(engine::refOf(&row.addChild("Name").add<engine::Text>()));
      view.rScores.push_back(engine::refOf(&row.addChild("Score").add<engine::Text>()));
      view.flags.push_back(engine::refOf(&row.addChild("Flag").add<engine::Image>()));
    }
    s.addRoot("Detect").add<DemoScoreUpdate>();
  });
  e.openScene("Board");
  auto* scores = e.find("Board")->get<HighScores>();
  auto* view = e.find("Board")->get<DisplayHighscores>();

  ASSERT_TRUE(testing_support::frameUntil(e, [] { return DataBase::GetCurrentCountry() == "C\xc3\xb4te d'Ivoire"; }));
  scores->HandOverPops(25);
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return e.log().contains("Upload Successful"); }));
  scores->HandOverPops(5);
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return e.log().contains("Get Score is 25"); }));
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return scores->country_database_score == 30; }));

  // The next refresh shows the row with its badge.
  for (int i = 0; i < 61; ++i) e.frame(0.1f);
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return view->rScores[0]->text == "30"; })) << view->rScores[0]->text;
  EXPECT_EQ(view->rNames[0]->text, "C\xc3\xb4te d'Ivoire");
  EXPECT_EQ(view->rNames[1]->text, "-");
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return view->flags[0]->sprite != nullptr; }));
  EXPECT_EQ(view->flags[0]->sprite->texture->width, 120);
  for (auto& l : e.log().lines()) EXPECT_EQ(l.find(e.settings().leaderboard.private_code), std::string::npos) << l;
}

}  // namespace
