// The leaderboard client, the view and country detection against a real
// HTTP peer on 127.0.0.1.
#include "engine/runtime/Runtime.h"
#include "game/shell/GameSettings.h"
#include "leaderboard_fixture.h"
#include "support/HandMadePng.h"

using namespace game;

namespace {

using namespace engine;

using lbtest::LeaderboardTest;

// The view fetches /lb/pub/pipe/0/10 from the same peer, so the exact match on /lb/pub/pipe counts
// just the read made at wake.
TEST_F(LeaderboardTest, WakingReadsTheCountrysTotalOnce) {
  // Stored before open(), because the read at wake looks for the row of the stored country.
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "A|5\n\nB|7"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return logged("Get Score is 7"); }));
  EXPECT_EQ(scores->country_database_score, 7);
  EXPECT_EQ(HighScores::instance.get(), scores);
  EXPECT_EQ(scores->myDisplay.get(), view);
  // Gives an unwanted add or second read time to reach the peer before the checks that there is
  // none.
  runFor(0.1);
  EXPECT_TRUE(adds().empty());
  EXPECT_EQ(requestsTo("/lb/pub/pipe"), 1u);
}

// An add carries the new total, not the difference: the client reads 7, adds the 5 pops and sends
// 12.
TEST_F(LeaderboardTest, HandOverAddsThePopsToTheCountrysRow) {
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "A|5\nB|7"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return logged("Get Score is 7"); }));
  scores->HandOverPops(5);
  ASSERT_TRUE(frameUntil([&] { return logged("Upload Successful"); }));
  EXPECT_EQ(adds(), (std::vector<std::string>{"/add/B/12"}));
  EXPECT_TRUE(logged("Score Updated"));
  EXPECT_TRUE(logged("OK"));
  EXPECT_EQ(scores->country_database_score, 12);
  EXPECT_EQ(scores->score_to_add, 0);
  // The write code is part of the add's URL, so the whole log is searched to show that it is never
  // printed with it.
  for (auto& l : e.log().lines()) EXPECT_EQ(l.find("PRIVATE-write-code"), std::string::npos) << l;
}

// The add column is the raw path, so it pins the escaping: a blank becomes '+', an apostrophe %27,
// and the hex digits are lower case.
TEST_F(LeaderboardTest, AddUrlsForNamesZeroAndNoCountry) {
  struct Case {
    const char* country;
    const char* list;
    int32_t pops;
    const char* add;
  } cases[] = {
      {"C\xc3\xb4te d'Ivoire", "", 5, "/add/C%c3%b4te+d%27Ivoire/5"},
      {"United States", "United States|40", 0, "/add/United+States/40"},  // 0 pops: sent back unchanged
      {"", "A|3", 5, "/add//5"},                                          // no country yet: empty name
      {"B", "B|-3", 1, "/add/B/-2"},
      {"B", "B|2147483647", 9, "/add/B/2147483647"},  // a total never wraps
  };
  // One scene serves all the cases, which shows that the stored country is looked up again for
  // each hand-over. The sums are 0 + 5 = 5 with no row in the list, 40 + 0 = 40, -3 + 1 = -2, and
  // 2147483647 + 9 held at 2147483647.
  for (auto& c : cases) {
    DataBase::SaveCurrentCountry(c.country);
    set([&](auto& s) {
      s.list = c.list;
      s.adds.clear();
    });
    // The first turn opens the scene after its country and list are set; later turns find scores
    // already filled.
    if (!scores) open();
    scores->HandOverPops(c.pops);
    ASSERT_TRUE(frameUntil([&] { return !adds().empty(); })) << c.add;
    // Leaves time for a wrong second add, which the comparison of the whole list would then catch.
    runFor(0.05);
    EXPECT_EQ(adds(), (std::vector<std::string>{c.add}));
  }
}

TEST_F(LeaderboardTest, SecondHandOverDuringAReadAddsToThePending) {
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "B|10"; });
  open();
  scores->HandOverPops(3);
  scores->HandOverPops(4);
  // No frame has run since the two calls, so 3 + 4 = 7 pops are still pending, and the first add
  // takes them together: 10 + 7 = 17.
  EXPECT_EQ(scores->score_to_add, 7);
  ASSERT_TRUE(frameUntil([&] { return !adds().empty(); }));
  runFor(0.2);
  // The second asks for its own read once the first add is done; it then
  // sends the total it reads with nothing pending, never a stale one.
  auto sent = adds();
  // The peer does not apply adds to its list, so a later read still finds 10. Only the first add
  // has a fixed value, and the number of adds is left open.
  ASSERT_GE(sent.size(), 1u);
  EXPECT_EQ(sent[0], "/add/B/17");
  EXPECT_EQ(scores->score_to_add, 0);
}

// What happens to the pops depends on what the peer may have done with them: a refusal gives them
// back, a lost answer does not, because sending them again could count them twice.
TEST_F(LeaderboardTest, FailedAddsGiveThePopsBackUnlessTheyMayHaveCounted) {
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "B|10"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return logged("Get Score is 10"); }));

  set([](auto& s) { s.addStatus = 500; });
  // The peer records the add of 14 but answers 500, so the 4 pops return to score_to_add.
  scores->HandOverPops(4);
  ASSERT_TRUE(frameUntil([&] { return logged("Error uploading500 Internal Server Error"); }));
  EXPECT_EQ(scores->score_to_add, 4);

  // A time-out after the peer had the request: it may have counted them.
  set([](auto& s) {
    s.addStatus = 200;
    s.addDelayMs = 2500;
  });
  // The 4 pops given back go out with this one: 10 + 4 + 1 = 15. The peer's delay of 2500 ms is
  // longer than the client's limit of 1000 ms.
  scores->HandOverPops(1);
  // The first letter of "timed out" is left off so that either case matches.
  ASSERT_TRUE(frameUntil([&] { return count("Score Updated") == 2 && e.log().contains("imed out"); }));
  EXPECT_EQ(scores->score_to_add, 0);
  EXPECT_EQ(adds().back(), "/add/B/15");
}

// A refused connection means that the add was never received, so all 6 pops come back, unlike
// after a time-out.
TEST_F(LeaderboardTest, AnUnreachableServiceKeepsThePops) {
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "B|10"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return logged("Get Score is 10"); }));
  scores->HandOverPops(6);
  // The read is on its way; the add then goes to a port nobody listens on.
  game::settings(e).leaderboard.web_url =
      "http://127.0.0.1:" + std::to_string(testing_support::refusingPort()) + "/lb/";
  ASSERT_TRUE(frameUntil([&] { return e.log().contains("Pops kept for the next upload: 6"); }));
  EXPECT_EQ(scores->score_to_add, 6);
}

// A new total needs a readable old one. When the read fails, or the country's own row cannot be
// parsed, no add goes out and the pops stay pending.
TEST_F(LeaderboardTest, FailedOrMalformedReadsSendNothing) {
  struct Case {
    int status;
    const char* list;
    const char* logLine;
  } cases[] = {
      {404, "", "Error uploading404 Not Found"},
      {500, "", "Error uploading500 Internal Server Error"},
      {200, "A|1\nB|lots", "Malformed leaderboard row 2: \"B|lots\""},
  };
  DataBase::SaveCurrentCountry("B");
  open();
  for (auto& c : cases) {
    set([&](auto& s) {
      s.listStatus = c.status;
      s.list = c.list;
    });
    scores->HandOverPops(2);
    ASSERT_TRUE(frameUntil([&] { return logged(c.logLine); })) << c.logLine;
    // The log line comes from the read; this extra time would let an add that wrongly followed it
    // arrive.
    runFor(0.05);
    EXPECT_TRUE(adds().empty());
    EXPECT_EQ(scores->score_to_add, 2);
    // The kept pops would otherwise carry over and make the next case see 4 instead of 2.
    scores->score_to_add = 0;
  }
}

TEST_F(LeaderboardTest, ViewShowsPlaceholdersThenRowsAndFlags) {
  set([](auto& s) { s.top = "A|30\nUnited States|20\nC|10\n"; });
  open();
  // One frame is enough for the placeholders, and the checks come before the loop that waits for
  // the list.
  e.frame(0.01f);  // the view's first start
  EXPECT_EQ(view->rNames[0]->text, "Fetching...");
  EXPECT_EQ(view->rScores[9]->text, "Cal...");
  // A marker sprite for row 5, which has no entry in the three-row list. Finding the same sprite
  // at the end shows that unused rows leave their flag alone.
  auto oldFlag = engine::spriteFromTexture(nullptr);
  view->flags[5]->sprite = oldFlag;
  ASSERT_TRUE(frameUntil([&] { return view->rNames[0]->text == "A"; }));
  EXPECT_EQ(view->rScores[0]->text, "30");
  EXPECT_EQ(view->rNames[1]->text, "United States");
  // Rows 3 to 9 have no entry and change from the placeholder to a dash.
  for (int i = 3; i < 10; ++i) {
    EXPECT_EQ(view->rNames[i]->text, "-");
    EXPECT_EQ(view->rScores[i]->text, "-");
  }
  // Flags are fetched by their own requests after the names are shown, so each needs its own wait.
  ASSERT_TRUE(frameUntil([&] { return view->flags[2]->sprite != nullptr; }));
  ASSERT_TRUE(frameUntil([&] { return view->flags[1]->sprite != nullptr; }));
  auto& sprite = *view->flags[1]->sprite;
  EXPECT_EQ(sprite.rect.w, 6);
  EXPECT_EQ(sprite.rect.h, 4);
  EXPECT_EQ(sprite.pivot, engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(sprite.pixelsPerUnit, 100.0f);
  EXPECT_EQ(view->flags[5]->sprite, oldFlag);
  // A flag name is a path segment, where a blank is sent as %20; the add request writes it as '+'.
  EXPECT_EQ(requestsTo("/flags/png/United%20States"), 1u);
  // The line break after the last row does not make a fourth one.
  EXPECT_EQ(scores->scoreList.size(), 3u);
}

TEST_F(LeaderboardTest, ViewRefreshesEverySixSecondsOfGameTime) {
  set([](auto& s) { s.top = "A|1"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return requestsTo("/lb/pub/pipe/0/10") == 1; }));
  // These 5 s and the at most 0.25 s of game time from runFor stay below the 6 s period.
  for (int i = 0; i < 50; ++i) e.frame(0.1f);  // 5 s
  runFor(0.05);
  EXPECT_EQ(requestsTo("/lb/pub/pipe/0/10"), 1u);
  // Had the paused 3 s counted, the wait would have run out here. The 12 frames afterwards bring
  // the unpaused time to at least 6.2 s, which is past the period.
  e.time().timeScale = 0.0f;  // paused: the wait stands still
  for (int i = 0; i < 30; ++i) e.frame(0.1f);
  e.time().timeScale = 1.0f;
  for (int i = 0; i < 12; ++i) e.frame(0.1f);
  ASSERT_TRUE(frameUntil([&] { return requestsTo("/lb/pub/pipe/0/10") == 2; }));
}

TEST_F(LeaderboardTest, ViewKeepsWhatItShowedOnBadLists) {
  set([](auto& s) { s.top = "A|30\nB|20"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return view->rNames[1]->text == "B"; }));
  // One bad row rejects the whole list, even with a good row before it. The last text gives its
  // length of 7 because it holds a zero byte, which would end a plain C string.
  const std::string bad[] = {"A|30\nB", std::string(300 * 1024, '\x01'), std::string("\x89PNG\0\xff|", 7)};
  for (auto& b : bad) {
    set([&](auto& s) { s.top = b; });
    size_t before = requestsTo("/lb/pub/pipe/0/10");
    // 61 frames of 0.1 s pass the 6 s period, so the view asks for the list again and gets the bad
    // text.
    for (int i = 0; i < 61; ++i) e.frame(0.1f);
    ASSERT_TRUE(frameUntil([&] { return requestsTo("/lb/pub/pipe/0/10") > before; }));
    // The request being seen does not mean that its reply was handled; this gives the view time to
    // act on it.
    runFor(0.2);
    EXPECT_EQ(view->rNames[1]->text, "B");
    EXPECT_EQ(view->rScores[0]->text, "30");
  }
  set([](auto& s) { s.topStatus = 500; });
  // The same step past the period, now with an error status in place of a bad text.
  for (int i = 0; i < 61; ++i) e.frame(0.1f);
  runFor(0.2);
  EXPECT_EQ(view->rNames[0]->text, "A");
}

TEST_F(LeaderboardTest, AFlagIsShownWithoutItsClearMargin) {
  set([](auto& s) { s.top = "Framed|3\nPlain|2\nClear|1\n"; });
  open();
  // The names pick the pictures in serve(): "Framed" and "Clear" have their own, and "Plain" gets
  // the default 6 x 4 one with no margin.
  ASSERT_TRUE(frameUntil([&] { return view->flags[0]->sprite && view->flags[1]->sprite && view->flags[2]->sprite; }));
  struct Case {
    size_t row;
    engine::Rect shown;
  } cases[] = {
      {0, {3, 3, 6, 4}},  // a 12 x 10 picture with a 3-pixel margin
      {1, {0, 0, 6, 4}},
      {2, {0, 0, 4, 4}},  // nothing opaque: the whole picture
  };
  // The margin is the same on all sides, so the expected y is 3 whether rows are counted from the
  // top or from the bottom.
  for (auto& c : cases) {
    const auto& r = view->flags[c.row]->sprite->rect;
    EXPECT_EQ(r.x, c.shown.x) << c.row;
    EXPECT_EQ(r.y, c.shown.y) << c.row;
    EXPECT_EQ(r.w, c.shown.w) << c.row;
    EXPECT_EQ(r.h, c.shown.h) << c.row;
  }
}

// A service that answers too much: a top list of 200,000 rows (3 MB, over the
// client's whole limit), flags of
// 8192 x 8192 pixels in a few kilobytes, a geolocation reply nested deeper
// than any answer is. The view shows the ten rows, the flags stay as they
// were with one line each, the stored country stays, and the game goes on.
TEST_F(LeaderboardTest, HostileRepliesAreBoundedPerKind) {
  std::string rows;
  // Scores fall by one from 200000, so row 0 is "Country 0|200000" and the first rows are easy to
  // check.
  for (int i = 0; i < 200000; ++i) rows += "Country " + std::to_string(i) + "|" + std::to_string(200000 - i) + "\n";
  // 8192 x 8192 is 67,108,864 pixels, far over the budget of 4.0 megapixels named in the expected
  // log line.
  auto bomb = testing_support::pngOf(8192, 8192, 8, 0);  // 64 MB of grey rows in about 64 KB
  set([&](auto& s) {
    s.top = rows;
    s.flag = bomb;
    s.geo = "{\"country_name\":\"Deep\",\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
  });
  DataBase::SaveCurrentCountry("Old");
  // Three rows on the screen: the test peer has few threads for the flags' connections.
  open(true, 3);
  ASSERT_TRUE(frameUntil([&] { return view->rNames[2]->text == "Country 2"; }));
  EXPECT_EQ(view->rScores[0]->text, "200000");
  // The list holds kTopRows entries although this scene shows three, so the bound comes from the
  // client and not from the number of rows in the view.
  EXPECT_EQ(scores->scoreList.size(), HighScores::kTopRows) << "the ten rows asked for, not the 200,000 sent";
  // Each flag is refused by itself, so the wait is for one line per country.
  for (int i = 0; i < 3; ++i) {
    const std::string line = "Flag not shown for Country " + std::to_string(i) +
                             ": picture is 8192 x 8192 pixels, over the 4.0 megapixel budget";
    EXPECT_TRUE(frameUntil([&] { return logged(line); })) << line;
  }
  for (auto& flag : view->flags) EXPECT_EQ(flag->sprite, nullptr);
  ASSERT_TRUE(frameUntil([&] { return requestsTo("/geo/203.0.113.9/json/") == 1; }));
  // The country name stands before the deep part of the reply, so a reader that stored it too
  // early would have written "Deep" by now.
  runFor(0.3);
  EXPECT_EQ(DataBase::GetCurrentCountry(), "Old");
}

// An empty list is a valid answer: the placeholders give way to dashes and no name is left to ask
// a flag for.
TEST_F(LeaderboardTest, EmptyListShowsDashesAndLoadsNoFlags) {
  set([](auto& s) { s.top = ""; });
  open();
  ASSERT_TRUE(frameUntil([&] { return view->rNames[0]->text == "-"; }));
  runFor(0.1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(view->rScores[i]->text, "-");
  // Looks through all recorded requests, since a flag asked for under an empty name or a dash
  // would be wrong too.
  for (auto& t : targets()) EXPECT_EQ(t.find("/flags/"), std::string::npos) << t;
  EXPECT_TRUE(scores->scoreList.empty());
}

// The name must stay one path segment. Unescaped, "../" could climb to another service, '?' would
// start a query and '#' would cut off the rest, so the peer must see %2F, %3F and %23.
TEST_F(LeaderboardTest, RowNamesCannotLeaveTheFlagPath) {
  set([](auto& s) { s.top = "../../lb/pub/pipe|1\nNowhere|2\nA?b=c#d|3"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return requestsTo("/flags/png/A%3Fb%3Dc%23d") == 1; }));
  ASSERT_TRUE(frameUntil([&] { return e.log().contains("Flag not shown for Nowhere"); }));
  EXPECT_EQ(requestsTo("/flags/png/..%2F..%2Flb%2Fpub%2Fpipe"), 1u);
  EXPECT_EQ(requestsTo("/lb/pub/pipe"), 1u);  // only the read at wake
  EXPECT_EQ(view->flags[1]->sprite, nullptr);
}

// Detection takes two requests: /ip gives the address, which is then put into
// /geo/<address>/json/, and the country name of that reply is stored.
TEST_F(LeaderboardTest, DetectionStoresTheCountry) {
  DataBase::SaveCurrentCountry("Old");
  open(true);
  ASSERT_TRUE(frameUntil([&] { return DataBase::GetCurrentCountry() == "Norway"; }));
  EXPECT_TRUE(logged("Norway"));
  EXPECT_EQ(requestsTo("/geo/203.0.113.9/json/"), 1u);
}

// The cases fail at different steps: the address request, a reply without a usable name, and a
// body that is not a JSON object. The last case is the exception and succeeds, to show how an odd
// address is escaped.
TEST_F(LeaderboardTest, DetectionFailingKeepsTheOldCountry) {
  struct Case {
    int ipStatus;
    std::string ip;
    std::string geo;
  } cases[] = {
      {500, "203.0.113.9", R"({"country_name":"Norway"})"},
      {200, "203.0.113.9", R"({"error":true,"reason":"Reserved IP Address"})"},
      {200, "203.0.113.9", R"({"country_name":null})"},
      {200, "203.0.113.9", "<html>not json</html>"},
      {200, "203.0.113.9", ""},
      {200, "203.0.113.9", R"(["country_name","Norway"])"},
      {200, "../../lb/pub/pipe", R"({"country_name":"Norway"})"},
  };
  for (auto& c : cases) {
    // Detection starts with its scene, so each case gets its own engine. The settings are copied
    // from the fixture's engine to reach the same peer.
    engine::Runtime local;
    local.setWeb(engine::makeCurlWeb());
    local.setPrefs(engine::openSqlitePrefs(dir.path() / "detect.sqlite"));
    game::settings(local) = game::settings(e);
    // The cases share detect.sqlite, so the old country is written again for each one.
    DataBase::SaveCurrentCountry("Old");
    set([&](auto& s) {
      s.ipStatus = c.ipStatus;
      s.ip = c.ip;
      s.geo = c.geo;
      s.targets.clear();
    });
    local.registerScene("D", [](engine::Scene& s) { s.addRoot("Detect").add<DemoScoreUpdate>(); });
    local.openScene("D");
    // A failed /ip request ends detection after one request; otherwise the geolocation request
    // makes it two.
    size_t want = c.ipStatus == 200 ? 2 : 1;
    ASSERT_TRUE(testing_support::frameUntil(local, [&] { return targets().size() >= want; })) << c.geo;
    // The condition is never true, so this is a plain wait of 0.2 s for the reply to be handled.
    // runFor would not do, because it drives the fixture's engine.
    testing_support::frameUntil(
        local, [] { return false; }, 0.2);
    // The address that starts with a dot still lands under /geo/ once its slashes are escaped, so
    // that lookup works and stores "Norway".
    EXPECT_EQ(DataBase::GetCurrentCountry(), c.ip[0] == '.' ? "Norway" : "Old") << c.geo;
    if (c.ip[0] == '.') {
      EXPECT_EQ(targets().back(), "/geo/..%2F..%2Flb%2Fpub%2Fpipe/json/");
    }
  }
}

TEST_F(LeaderboardTest, DeactivatedObjectEndsItsRequestsQuietly) {
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "B|1"; });
  open();
  scores->HandOverPops(3);
  // Deactivated before a frame has run, so neither the read made at wake nor the one for the
  // hand-over may report a score.
  e.find("Board")->setActive(false);
  runFor(0.3);
  EXPECT_FALSE(logged("Get Score is 1"));
  EXPECT_TRUE(adds().empty());
  EXPECT_FALSE(scores->updating());
  e.find("Board")->setActive(true);
  scores->HandOverPops(1);  // a later hand-over still goes out, with the kept pops
  ASSERT_TRUE(frameUntil([&] { return !adds().empty(); }));
  // The 3 pops kept from before join the new one: 1 + 3 + 1 = 5.
  EXPECT_EQ(adds(), (std::vector<std::string>{"/add/B/5"}));
}

// However its routine ends, the client does not stay "updating", and the
// pops it could not send wait for the next hand-over.
TEST_F(LeaderboardTest, AnEndedRoutineLeavesNoUpdateRunning) {
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "B|1"; });
  open();
  ASSERT_TRUE(frameUntil([&] { return logged("Get Score is 1"); }));

  // Its routines stopped while the add waits for its reply.
  set([](auto& s) { s.addDelayMs = 1000; });
  scores->HandOverPops(2);
  // Waits until the peer has the add, so the routine is stopped between sending it and getting the
  // answer.
  ASSERT_TRUE(frameUntil([&] { return adds().size() == 1; }));
  ASSERT_TRUE(scores->updating());
  scores->stopAllRoutines();
  // One frame passes between stopping the routines and the check.
  e.frame(0.01f);
  EXPECT_FALSE(scores->updating());
  set([](auto& s) { s.addDelayMs = 0; });

  // A hand-over while its object is hidden sends nothing and keeps the pops.
  e.find("Board")->setActive(false);
  // Counts requests of all kinds, so a hidden object must not even start a read.
  size_t before = targets().size();
  scores->HandOverPops(3);
  EXPECT_FALSE(scores->updating());
  EXPECT_TRUE(logged("Leaderboard not active: 3 pops wait for the next hand-over"));
  runFor(0.2);
  EXPECT_EQ(targets().size(), before);

  e.find("Board")->setActive(true);
  scores->HandOverPops(1);
  ASSERT_TRUE(frameUntil([&] { return adds().size() == 2 && !scores->updating(); }));
  // 1 from the list, 3 kept while hidden and 1 new make 5. The 2 pops of the stopped add are not
  // in it, because the peer already had them and may have counted them.
  EXPECT_EQ(adds()[1], "/add/B/5");
  EXPECT_EQ(scores->score_to_add, 0);
}

// Hidden, the view downloads nothing; shown again, at once and then every
// 6 s, whether its rows were hidden under it or its own object was.
TEST_F(LeaderboardTest, ViewRefreshesOnlyWhileShown) {
  set([](auto& s) { s.top = "A|1"; });
  open();
  const std::string top = "/lb/pub/pipe/0/10";
  ASSERT_TRUE(frameUntil([&] { return requestsTo(top) == 1; }));
  // The two ways to hide the view take different paths: the first leaves the view's own object
  // active and hides just its rows, the second deactivates the object itself.
  struct Case {
    const char* what;
    std::function<void(bool)> show;
  } cases[] = {
      {"rows",
       [&](bool on) {
         for (auto& row : e.find("Board")->children()) row->setActive(on);
       }},
      {"object", [&](bool on) { e.find("Board")->setActive(on); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count goes on from case to case, so each one compares with its own start.
    size_t shown = requestsTo(top);
    c.show(false);
    // 13 s of game time cover two refresh periods, so a view that kept its timer running would
    // have asked again.
    for (int i = 0; i < 130; ++i) e.frame(0.1f);
    runFor(0.1);
    EXPECT_EQ(requestsTo(top), shown);
    c.show(true);
    // The limit of one second checks that showing the view refreshes it at once instead of waiting
    // out a period.
    ASSERT_TRUE(frameUntil([&] { return requestsTo(top) == shown + 1; }, 1.0));
    // 6.2 s, just over one period, so exactly one more request is due.
    for (int i = 0; i < 62; ++i) e.frame(0.1f);
    ASSERT_TRUE(frameUntil([&] { return requestsTo(top) == shown + 2; }, 1.0));
  }
}

TEST_F(LeaderboardTest, DemoUpdateResendsTheTotal) {
  DataBase::SaveCurrentCountry("B");
  set([](auto& s) { s.list = "B|8"; });
  open(true);
  // With no pops pending the update sends back what it reads: 8 + 0 = 8.
  e.find("Detect")->get<DemoScoreUpdate>()->DemoUpdate();
  ASSERT_TRUE(frameUntil([&] { return !adds().empty(); }));
  EXPECT_EQ(adds()[0], "/add/B/8");
}

}  // namespace
