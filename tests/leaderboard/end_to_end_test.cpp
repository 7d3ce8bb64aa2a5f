// The whole chain on this machine: the game's own popit-services, country
// detection, a hand-over, and the view with its flags.
#include <fstream>
#include <iterator>

#include "app/LocalServices.h"
#include "engine/media/ImageDecode.h"
#include "engine/runtime/Runtime.h"
#include "game/shell/GameSettings.h"
#include "leaderboard_fixture.h"

using namespace game;

namespace {

using namespace engine;

TEST(LeaderboardEndToEnd, LocalServicesServeDetectionAddsAndTheView) {
  testing_support::TempDir dir;
  app::LocalServices local;  // outlives the engine, as in the game
  engine::Runtime e;
  e.setWeb(engine::makeCurlWeb());
  // The name is UTF-8, with the o-circumflex as the two bytes C3 B4, so a non-ASCII country has to
  // survive detection, storage and the flag lookup. It is set before start(), which is handed
  // these settings.
  game::settings(e).local.country = "C\xc3\xb4te d'Ivoire";
  auto started = local.start(game::settings(e), dir.path());
  ASSERT_TRUE(started) << started.error();

  e.registerScene("Board", [](engine::Scene& s) {
    auto& board = s.addRoot("Board");
    board.add<HighScores>();
    auto& view = board.add<DisplayHighscores>();
    // Each pass appends one name, one score and one flag, so the same index in the three lists
    // means the same row.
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

  // The hand-overs below count for the detected country, so it has to be known first.
  ASSERT_TRUE(testing_support::frameUntil(e, [] { return DataBase::GetCurrentCountry() == "C\xc3\xb4te d'Ivoire"; }));
  scores->HandOverPops(25);
  // Waiting here keeps the second hand-over from reading the total before the first is stored.
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return e.log().contains("Upload Successful"); }));
  scores->HandOverPops(5);
  // The second hand-over adds to the stored total: it reads 25, adds 5 and ends at 30. The fresh
  // data folder is what makes these totals exact.
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return e.log().contains("Get Score is 25"); }));
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return scores->country_database_score == 30; }));

  // The next refresh shows the row with the country's flag.
  for (int i = 0; i < 61; ++i) e.frame(0.1f);
  // The loop above passes 6.1 seconds of game time; the answer may still take more frames.
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return view->rScores[0]->text == "30"; })) << view->rScores[0]->text;
  EXPECT_EQ(view->rNames[0]->text, "C\xc3\xb4te d'Ivoire");
  // Only one country has scored, so the second row holds the placeholder.
  EXPECT_EQ(view->rNames[1]->text, "-");
  // The flag can arrive after the row's text, so it gets its own wait.
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return view->flags[0]->sprite != nullptr; }));
  const auto& shown = *view->flags[0]->sprite->texture;
  std::ifstream file("/usr/share/iso-flags-png-320x240/ci.png", std::ios::binary);
  if (file) {
    auto real = engine::decodeImageToTexture(std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(real) << real.error();
    EXPECT_EQ(shown.width, (*real)->width);
    // Equal pixels, not just equal size, show that this is the right country's flag.
    EXPECT_EQ(shown.rgba, (*real)->rgba);
  } else {
    EXPECT_EQ(shown.width, 320);  // the neutral flag, with no flag pictures installed
  }
  // Checked last, so the lines logged by the uploads and reads above are searched too.
  for (auto& l : e.log().lines()) EXPECT_EQ(l.find(game::settings(e).leaderboard.private_code), std::string::npos) << l;
}

}  // namespace
