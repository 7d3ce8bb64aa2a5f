// The leaderboard in the game's own "Game" scene, played headless through the
// pointer path: pops of a toy and of an adventure reaching the services on
// 127.0.0.1 (the game's own popit-services, or a peer that stalls, refuses
// or never answers) and the top ten they show, with their flags.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/LocalServices.h"
#include "app/ScriptRunner.h"
#include "content/screens/LeaderboardPanel.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Log.h"
#include "engine/net/Web.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/leaderboard/DisplayHighscores.h"
#include "game/leaderboard/HighScores.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/GameSettings.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/PopCountHandler.h"
#include "support/HttpPeer.h"
#include "support/RealGame.h"
#include "support/SceneTree.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;

namespace {

// One GET answered by a fresh client, outside the game.
std::string fetch(const std::string& url) {
  auto web = makeCurlWeb();
  auto r = web->get(url);
  EXPECT_TRUE(testing_support::pollUntilDone(*web, r));
  return r->succeeded() ? r->body : "failed: " + r->error;
}

// The real Game scene with a real web client and a real store in a folder
// of its own, and what a player does in it.
struct BoardGame : testing_support::RealGame {
  testing_support::TempDir data;

  explicit BoardGame(long totalTimeoutMs = 5000) {
    WebLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.totalTimeoutMs = totalTimeoutMs;
    engine.setWeb(makeCurlWeb(limits));
    engine.setPrefs(openSqlitePrefs(data.path() / "prefs.sqlite3"));
  }

  HighScores& scores() { return *HighScores::instance.get(); }
  DisplayHighscores& view() { return *at("Handlers/HighScores").get<DisplayHighscores>(); }
  bool frameUntil(const std::function<bool()>& done, double seconds = 10.0) {
    return testing_support::frameUntil(engine, done, seconds);
  }
  // Game time passes in frames of 0.1 s, with a moment between them for
  // replies to arrive.
  void advance(double gameSeconds) {
    for (double t = 0; t < gameSeconds; t += 0.1) {
      engine.frame(0.1f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  size_t logged(const std::string& line) {
    return size_t(std::count(engine.log().lines().begin(), engine.log().lines().end(), line));
  }

  // Into the menu, with the country detected.
  void toMenuWithCountry(const std::string& country) {
    toMenu();
    ASSERT_TRUE(frameUntil([&] { return DataBase::GetCurrentCountry() == country; }))
        << '"' << DataBase::GetCurrentCountry() << '"';
  }

  // The held finger passes over every bubble of the side facing the player.
  void popSide(AllPopChecker& toy) {
    for (auto& pop : toy.AllPops) {
      auto* col = pop->object().get<BoxCollider>();
      engine.pointer().moveTo(col->screenRect(*Camera::main(), engine.screenSize()).center());
      engine.pointer().press();
      engine.frame(kFrame);
    }
    engine.pointer().release();
    engine.frame(kFrame);
  }

  // A built-in toy from the menu: the front popped, the flip, the back
  // popped, the flip back, then home through the confirmation. Returns the
  // pops handed over.
  int32_t playToyAndGoHome(int toyIndex) {
    tap("Canvas/Menu/Toys/Grid/Toy" + std::to_string(toyIndex));
    frames(2);
    AllPopChecker* toy = PopsGameHandler::Instance->current_pop_parent.get();
    EXPECT_NE(toy, nullptr);
    if (!toy) return 0;
    popSide(*toy);
    frames(int(1.2f / kFrame));
    EXPECT_TRUE(toy->isAtBackSide);
    popSide(*toy);
    frames(int(1.2f / kFrame));
    EXPECT_FALSE(toy->isAtBackSide);
    const int32_t pops = PopCountHandler::popCount;
    EXPECT_EQ(pops, int32_t(2 * toy->AllPops.size()));
    tap("Canvas/Gameplay/TopBar/HomeButton");
    // The rate prompt comes up over the confirmation now and then.
    if (at("Canvas/RataUsPanel").activeSelf()) tap("Canvas/RataUsPanel/Card/Later");
    tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    EXPECT_TRUE(at("Canvas/Menu").activeSelf());
    EXPECT_EQ(PopCountHandler::popCount, 0);
    return pops;
  }

  // Adventure from the menu: a few bubbles of its first toy, then home.
  int32_t playAdventureAndGoHome() {
    tap("Canvas/Menu/Adventure");
    AllPopChecker* toy = AdventureGameHandler::Instance->current_pop_parent.get();
    EXPECT_NE(toy, nullptr);
    if (!toy) return 0;
    for (size_t i = 0; i < 5; ++i) {
      auto* col = toy->AllPops[i]->object().get<BoxCollider>();
      engine.pointer().moveTo(col->screenRect(*Camera::main(), engine.screenSize()).center());
      engine.pointer().press();
      engine.frame(kFrame);
    }
    engine.pointer().release();
    engine.frame(kFrame);
    const int32_t pops = PopCountHandler::popCount;
    EXPECT_EQ(pops, 5);
    tap("Canvas/Gameplay/TopBar/HomeButton");
    tap("Canvas/Gameplay/StopAdventure/Card/GoHome");
    EXPECT_TRUE(at("Canvas/Menu").activeSelf());
    return pops;
  }

  void openTopCountries() {
    tap("Canvas/Menu/Leaderboard");
    ASSERT_TRUE(at("Canvas/LeaderboardPanel").activeSelf());
  }
  void closeTopCountries() {
    tap("Canvas/LeaderboardPanel/Close");
    ASSERT_FALSE(at("Canvas/LeaderboardPanel").activeSelf());
  }
  // What row i shows, as "name|score".
  std::string row(size_t i) { return view().rNames[i]->text + "|" + view().rScores[i]->text; }
};

// The game and its own popit-services, started as the game starts them; the
// services outlive the engine, as in the game.
struct LocalServicesGame : ::testing::Test {
  testing_support::TempDir servicesData;
  app::LocalServices local;
  BoardGame game;

  void SetUp() override {
    game::settings(game.engine).local.country = "Norway";
    auto started = local.start(game::settings(game.engine), servicesData.path());
    ASSERT_TRUE(started) << started.error();
  }
  const game::GameSettings::Leaderboard& board() { return game::settings(game.engine).leaderboard; }
  std::string fullList() { return fetch(board().web_url + board().public_code + "/pipe"); }
  void seed(const std::string& country, int score) {
    ASSERT_EQ(
        fetch(board().web_url + board().private_code + "/add/" + escapeURL(country) + "/" + std::to_string(score)),
        "OK");
  }
};

TEST_F(LocalServicesGame, PopsOfAToyAndOfAnAdventureReachTheTopTenWithTheirFlags) {
  seed("Japan", 100);
  seed("C\xc3\xb4te d'Ivoire", 3);
  game.toMenuWithCountry("Norway");

  // Opened before any play: the rows the service holds, at once.
  game.openTopCountries();
  ASSERT_TRUE(game.frameUntil([&] { return game.row(1) == "C\xc3\xb4te d'Ivoire|3"; })) << game.row(1);
  EXPECT_EQ(game.row(0), "Japan|100");
  game.closeTopCountries();

  // One read and one add for each way home; nothing is left pending.
  const int32_t toyPops = game.playToyAndGoHome(0);
  ASSERT_TRUE(game.frameUntil([&] { return game.logged("Upload Successful") == 1 && !game.scores().updating(); }));
  EXPECT_EQ(fullList(), "Japan|100\nNorway|" + std::to_string(toyPops) + "\nC\xc3\xb4te d'Ivoire|3\n");
  const int32_t advPops = game.playAdventureAndGoHome();
  ASSERT_TRUE(game.frameUntil([&] { return game.logged("Upload Successful") == 2 && !game.scores().updating(); }));
  const int32_t total = toyPops + advPops;
  EXPECT_EQ(fullList(), "Japan|100\nNorway|" + std::to_string(total) + "\nC\xc3\xb4te d'Ivoire|3\n");
  EXPECT_EQ(game.logged("Score Updated"), 2u);
  EXPECT_EQ(game.scores().score_to_add, 0);

  // Opened again, the top ten is current within one refresh, each country
  // with its own flag from the flag service.
  const double opened = game.engine.time().gameTime;
  game.openTopCountries();
  ASSERT_TRUE(game.frameUntil([&] { return game.row(1) == "Norway|" + std::to_string(total); })) << game.row(1);
  EXPECT_LT(game.engine.time().gameTime - opened, DisplayHighscores::kRefreshSeconds);
  EXPECT_EQ(game.row(0), "Japan|100");
  EXPECT_EQ(game.row(2), "C\xc3\xb4te d'Ivoire|3");
  for (size_t i = 3; i < size_t(content::kLeaderboardRows); ++i) EXPECT_EQ(game.row(i), "-|-");
  auto& flags = game.view().flags;
  // Each row's own flag: the rows moved, and a row keeps its old flag until the new one comes.
  const char* countries[] = {"Japan", "Norway", "C\xc3\xb4te d'Ivoire"};
  ASSERT_TRUE(game.frameUntil([&] {
    for (size_t i = 0; i < 3; ++i)
      if (!flags[i]->sprite || flags[i]->sprite->name != std::string("Flag ") + countries[i]) return false;
    return true;
  }));
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(flags[i]->sprite->texture);
    EXPECT_EQ(flags[i]->sprite->texture->width, 320) << i;
    EXPECT_EQ(flags[i]->sprite->texture->height, 240) << i;
    EXPECT_TRUE(flags[i]->object().activeInHierarchy());
  }
  // Three countries, three pictures: none fell back to the neutral flag.
  if (std::filesystem::exists("/usr/share/iso-flags-png-320x240")) {
    EXPECT_NE(flags[0]->sprite->texture->rgba, flags[1]->sprite->texture->rgba);
    EXPECT_NE(flags[1]->sprite->texture->rgba, flags[2]->sprite->texture->rgba);
    EXPECT_NE(flags[0]->sprite->texture->rgba, flags[2]->sprite->texture->rgba);
  }
  for (size_t i = 3; i < flags.size(); ++i) EXPECT_EQ(flags[i]->sprite, nullptr) << i;
  // As drawn: a flag in its own colours; an empty row's slot faint, not a white card.
  game.frames(1);
  DrawList list;
  buildDrawList(game.engine, list);
  for (size_t i = 0; i < flags.size(); ++i) {
    auto q =
        std::find_if(list.quads.begin(), list.quads.end(), [&](auto& d) { return d.object == &flags[i]->object(); });
    if (i < 3) {
      ASSERT_NE(q, list.quads.end()) << i;
      EXPECT_NE(q->texture, nullptr) << i;
      EXPECT_EQ(q->color, Vec4(1.0f)) << i;
    } else if (q != list.quads.end()) {
      EXPECT_EQ(q->texture, nullptr) << i;
      EXPECT_LE(q->color.a, 0.2f) << i;
    }
  }
  for (auto& l : game.engine.log().lines()) EXPECT_EQ(l.find(board().private_code), std::string::npos) << l;

  // Only the three rows with a country show, the player's own marked, and
  // Close sits in the card, not over the dimmed menu.
  const std::string card = "Canvas/LeaderboardPanel/Leaderboard/";
  for (int i = 0; i < content::kLeaderboardRows; ++i)
    EXPECT_EQ(game.at(card + "Row" + std::to_string(i)).activeSelf(), i < 3) << i;
  const Vec4 japan = game.at(card + "Row0").get<Image>()->color, norway = game.at(card + "Row1").get<Image>()->color;
  EXPECT_NE(japan, norway);
  EXPECT_TRUE(game.at(card + "Row1/Name").get<Text>()->bold);
  EXPECT_FALSE(game.at(card + "Row0/Name").get<Text>()->bold);
  EXPECT_FALSE(game.at(card + "Own").activeSelf()) << "Norway is in the ten";
  const Rect cardRect = uiScreenRect(game.engine, game.at("Canvas/LeaderboardPanel/Leaderboard"));
  const Rect closeRect = uiScreenRect(game.engine, game.at("Canvas/LeaderboardPanel/Close"));
  EXPECT_GE(closeRect.y, cardRect.y);
  EXPECT_LE(closeRect.y + closeRect.h, cardRect.y + cardRect.h);
  const Rect lastRow = uiScreenRect(game.engine, game.at(card + "Row2"));
  EXPECT_GE(closeRect.y, lastRow.y + lastRow.h) << "Close below the last row";
  game.closeTopCountries();
}

// A country outside the ten gets a line of its own under them, with its
// place in the whole list.
TEST_F(LocalServicesGame, TheOwnCountryOutsideTheTenShowsItsPlace) {
  const char* others[] = {"Japan", "Chile", "Kenya", "Peru", "Fiji", "Mali", "Oman", "Laos", "Cuba", "Iran", "Chad"};
  int score = 200;
  for (const char* c : others) seed(c, score--);
  seed("Norway", 7);
  game.toMenuWithCountry("Norway");
  game.openTopCountries();
  const std::string card = "Canvas/LeaderboardPanel/Leaderboard/";
  ASSERT_TRUE(game.frameUntil([&] { return game.at(card + "Own").activeSelf() && game.row(9) == "Iran|191"; }));
  ASSERT_TRUE(game.frameUntil([&] { return game.at(card + "Own/Rank").get<Text>()->text == "12"; }))
      << game.at(card + "Own/Rank").get<Text>()->text;
  EXPECT_EQ(game.at(card + "Own/Name").get<Text>()->text, "Norway");
  EXPECT_EQ(game.at(card + "Own/Score").get<Text>()->text, "7");
  for (int i = 0; i < content::kLeaderboardRows; ++i)
    EXPECT_TRUE(game.at(card + "Row" + std::to_string(i)).activeSelf());
  const Rect own = uiScreenRect(game.engine, game.at(card + "Own"));
  const Rect last = uiScreenRect(game.engine, game.at(card + "Row9"));
  const Rect close = uiScreenRect(game.engine, game.at("Canvas/LeaderboardPanel/Close"));
  EXPECT_GE(own.y, last.y + last.h);
  EXPECT_GE(close.y, own.y + own.h);
  game.closeTopCountries();
}

// The card is drawn opaque over the menu: no word of the menu beneath it
// is drawn after it or shows through it.
TEST(LeaderboardCard, IsOpaqueOverTheMenu) {
  testing_support::RealGame game;
  game.toMenu();
  game.tap("Canvas/Menu/Leaderboard");
  game.frames(2);
  DrawList list;
  buildDrawList(game.engine, list);
  const Object* card = &game.at("Canvas/LeaderboardPanel/Leaderboard");
  auto cardQuad = std::find_if(list.quads.begin(), list.quads.end(), [&](auto& q) { return q.object == card; });
  ASSERT_NE(cardQuad, list.quads.end());
  EXPECT_EQ(cardQuad->color.a, 1.0f);
  const Object* menu = &game.at("Canvas/Menu");
  const Rect c = cardQuad->rect;
  int covered = 0;
  for (auto q = list.quads.begin(); q != list.quads.end(); ++q) {
    if (q->text < 0 || !testing_support::under(q->object, *menu)) continue;
    const Rect& r = q->rect;
    bool overlaps = r.x < c.x + c.w && c.x < r.x + r.w && r.y < c.y + c.h && c.y < r.y + r.h;
    if (!overlaps) continue;
    ++covered;
    EXPECT_LT(q, cardQuad) << q->object->path() << " is drawn over the card";
  }
  EXPECT_GT(covered, 0);  // the menu's words do lie under the card
}

// The shipped script that plays, goes home and opens the top ten keeps in
// step with the scene (headless and offline, its screenshot left out).
TEST(LeaderboardScript, PlaysGoesHomeAndOpensTopCountries) {
  std::ifstream in(std::string(POPIT_SOURCE_DIR) + "/scripts/scenes/top_countries.txt");
  ASSERT_TRUE(in);
  std::ostringstream script;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("screenshot", 0) != 0) script << line << "\n";
  testing_support::RealGame game;
  HeadlessDriver driver;
  std::ostringstream out;
  app::ScriptRunner runner(game.engine, driver, out);
  std::istringstream lines(script.str());
  ASSERT_TRUE(runner.run(lines, "top_countries.txt")) << runner.error();
  EXPECT_TRUE(game.at("Canvas/LeaderboardPanel").activeSelf());
  EXPECT_FALSE(game.engine.log().contains("Score Updated"));
  // Offline, the read failed: the square toy's 16 pops wait for the next hand-over.
  EXPECT_EQ(HighScores::instance->score_to_add, 16);
  EXPECT_FALSE(HighScores::instance->updating());
}

// A leaderboard on a peer that can stall, refuse or never answer; its rows
// are what the adds set.
class FaultyBoard {
 public:
  // AddLost: an add is taken in but never counted nor answered.
  enum class Fault { None, Stall, Refuse, Silent, AddUnanswered, AddLost };

  FaultyBoard() {
    peer_.server().Get(R"(/[\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    peer_.start();
  }
  ~FaultyBoard() { heal(); }  // no handler may still wait when the server stops

  void point(game::GameSettings& s) {
    s.leaderboard.web_url = peer_.url("/lb/");
    s.leaderboard.public_code = "pub";
    s.leaderboard.private_code = "write-code";
    s.country.ip_echo_url = peer_.url("/ip");
    s.country.geo_lookup_url = peer_.url("/geo/");
    s.country.flag_base_url = peer_.url("/flags/png/");
  }
  // As popit-services does: a keyed add counts its difference once per key,
  // and its answer carries the key back.
  void honourKeys() {
    std::lock_guard lock(m_);
    honoursKeys_ = true;
  }
  // Each add's Leaderboard-Base and Idempotency-Key, as they came.
  std::vector<std::pair<std::string, std::string>> addHeaders() {
    std::lock_guard lock(m_);
    return addHeaders_;
  }
  void setFault(Fault f) {
    std::lock_guard lock(m_);
    fault_ = f;
  }
  // Answers from now on, and lets every held request go.
  void heal() {
    std::lock_guard lock(m_);
    fault_ = Fault::None;
    ++gate_;
    cv_.notify_all();
  }
  size_t held() {
    std::lock_guard lock(m_);
    return held_;
  }
  size_t requestsTo(const std::string& target) {
    std::lock_guard lock(m_);
    return size_t(std::count(targets_.begin(), targets_.end(), target));
  }
  size_t requestsStartingWith(const std::string& prefix) {
    std::lock_guard lock(m_);
    return size_t(std::count_if(targets_.begin(), targets_.end(), [&](auto& t) { return t.rfind(prefix, 0) == 0; }));
  }
  size_t flagRequests() {
    std::lock_guard lock(m_);
    return size_t(std::count_if(targets_.begin(), targets_.end(), [](auto& t) { return t.rfind("/flags/", 0) == 0; }));
  }
  int score(const std::string& name) {
    std::lock_guard lock(m_);
    auto it = rows_.find(name);
    return it == rows_.end() ? 0 : it->second;
  }
  void setScore(const std::string& name, int score) {
    std::lock_guard lock(m_);
    rows_[name] = score;
  }

 private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(m_);
    const std::string& t = req.target;
    targets_.push_back(t);
    if (t == "/ip") return res.set_content("127.0.0.1", "text/plain");
    if (t.rfind("/geo/", 0) == 0) return res.set_content(R"({"country_name":"Norway"})", "application/json");
    if (t.rfind("/flags/png/", 0) == 0) return res.set_content(png(), "image/png");
    const bool add = t.rfind("/lb/write-code/add/", 0) == 0;
    if (add)
      addHeaders_.emplace_back(req.get_header_value("Leaderboard-Base"), req.get_header_value("Idempotency-Key"));
    const bool addHeld = add && (fault_ == Fault::AddUnanswered || fault_ == Fault::AddLost);
    if (add && fault_ != Fault::Stall && fault_ != Fault::Silent && fault_ != Fault::AddLost) apply(t, req);
    if (fault_ == Fault::Stall || fault_ == Fault::Silent || addHeld) {
      const Fault was = fault_;
      const int gate = gate_;
      ++held_;
      cv_.wait_for(lock, std::chrono::seconds(20), [&] { return gate_ != gate; });
      --held_;
      if (was != Fault::Stall) return;  // the client gave up long ago
      if (add) apply(t, req);
    }
    if (add) {
      if (honoursKeys_ && req.has_header("Idempotency-Key"))
        res.set_header("Idempotency-Key", req.get_header_value("Idempotency-Key"));
      return res.set_content("OK", "text/plain");
    }
    if (t == "/lb/pub/pipe" || t == "/lb/pub/pipe/0/10") return res.set_content(list(), "text/plain");
    res.status = 404;
  }
  void apply(const std::string& t, const httplib::Request& req) {
    std::string rest = t.substr(std::string("/lb/write-code/add/").size());
    size_t slash = rest.rfind('/');
    const std::string name = rest.substr(0, slash);
    const int total = std::stoi(rest.substr(slash + 1));
    const std::string key = req.get_header_value("Idempotency-Key");
    if (!honoursKeys_ || key.empty()) {
      rows_[name] = total;
    } else if (keys_.insert(key).second) {
      rows_[name] += total - std::stoi(req.get_header_value("Leaderboard-Base"));
    }
  }
  std::string list() const {
    std::vector<std::pair<std::string, int>> sorted(rows_.begin(), rows_.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.second > b.second; });
    std::string out;
    for (auto& [name, score] : sorted) out += name + "|" + std::to_string(score) + "\n";
    return out;
  }
  static std::string png() {
    std::vector<uint8_t> px(6 * 4 * 4, 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, 6, 4, 4, px.data(), 6 * 4);
    return out;
  }

  std::mutex m_;
  std::condition_variable cv_;
  Fault fault_ = Fault::None;
  int gate_ = 0;
  size_t held_ = 0;
  std::vector<std::string> targets_;
  std::map<std::string, int> rows_;
  bool honoursKeys_ = false;
  std::set<std::string> keys_;
  std::vector<std::pair<std::string, std::string>> addHeaders_;
  testing_support::HttpPeer peer_;  // last: stopped first, while the rest is still there
};

struct PeerGame : ::testing::Test {
  FaultyBoard board;
  BoardGame game;
  void SetUp() override { board.point(game::settings(game.engine)); }
};

// While shown, the top ten downloads at once and every 6 s of game time, each
// row with data fetching its flag; while hidden it downloads nothing; shown
// again, it downloads at once.
TEST_F(PeerGame, TopTenRefreshesWhileShownAndNotWhileHidden) {
  board.setScore("Norway", 5);
  board.setScore("Japan", 3);
  game.toMenuWithCountry("Norway");
  const std::string top = "/lb/pub/pipe/0/10";
  game.advance(20);
  EXPECT_EQ(board.requestsTo(top), 0u);

  game.openTopCountries();
  ASSERT_TRUE(game.frameUntil([&] { return game.row(1) == "Japan|3"; }));
  EXPECT_EQ(board.requestsTo(top), 1u);
  game.advance(12.5);  // two more refreshes
  ASSERT_TRUE(game.frameUntil([&] { return board.flagRequests() == 6; }));
  EXPECT_EQ(board.requestsTo(top), 3u);

  game.closeTopCountries();
  game.advance(20);
  EXPECT_EQ(board.requestsTo(top), 3u);

  board.setScore("Japan", 9);
  const double opened = game.engine.time().gameTime;
  game.openTopCountries();
  ASSERT_TRUE(game.frameUntil([&] { return game.row(0) == "Japan|9"; }));
  EXPECT_LT(game.engine.time().gameTime - opened, 1.0);
  EXPECT_EQ(board.requestsTo(top), 4u);
  ASSERT_TRUE(game.frameUntil([&] { return board.flagRequests() == 8; }));
  EXPECT_NE(game.view().flags[1]->sprite, nullptr);
}

// A code left empty in the settings sends nothing the service would refuse
// (no "/lb//..."): the pops wait, and the game plays on.
TEST(EmptyCodes, SendNoRequestAndKeepThePops) {
  for (bool readCodeEmpty : {true, false}) {
    FaultyBoard board;
    BoardGame game;
    board.point(game::settings(game.engine));
    auto& lb = game::settings(game.engine).leaderboard;
    (readCodeEmpty ? lb.public_code : lb.private_code).clear();
    game.toMenuWithCountry("Norway");
    const int32_t played = game.playToyAndGoHome(0);
    ASSERT_GT(played, 0);
    ASSERT_TRUE(game.frameUntil([&] { return !game.scores().updating(); }, 20));
    game.openTopCountries();
    game.advance(2);
    EXPECT_EQ(board.requestsStartingWith("/lb//"), 0u) << readCodeEmpty;
    EXPECT_EQ(board.requestsStartingWith("/lb/write-code/"), 0u) << readCodeEmpty;
    EXPECT_EQ(game.scores().score_to_add, played) << readCodeEmpty;
    EXPECT_EQ(game.logged(readCodeEmpty ? "Leaderboard: no read code ([leaderboard] public_code), nothing asked"
                                        : "Leaderboard: no write code ([leaderboard] private_code), nothing sent") > 0,
              true)
        << readCodeEmpty;
  }
}

// The top ten says in one line under its title why its rows are not current,
// and the line goes with the first rows that come.
TEST(TopTenStatus, SaysWhyItsRowsAreNotCurrent) {
  FaultyBoard board;
  BoardGame game{1500};
  board.point(game::settings(game.engine));
  struct Case {
    const char* name;
    FaultyBoard::Fault fault;
    bool refused;
    const char* line;
  };
  const Case cases[] = {
      {"nothing listens", FaultyBoard::Fault::None, true, "Cannot reach the leaderboard; trying again"},
      {"no answer in time", FaultyBoard::Fault::Silent, false, "The leaderboard is not answering; trying again"},
  };
  board.setScore("Norway", 5);
  game.toMenuWithCountry("Norway");
  const std::string boardUrl = game::settings(game.engine).leaderboard.web_url;
  Text& status = *game.view().status;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board.setFault(c.fault);
    if (c.refused)
      game::settings(game.engine).leaderboard.web_url =
          "http://127.0.0.1:" + std::to_string(testing_support::refusingPort()) + "/lb/";
    game.openTopCountries();
    ASSERT_TRUE(game.frameUntil([&] { return status.object().activeInHierarchy(); }, 20));
    EXPECT_EQ(status.text, c.line);
    board.heal();
    game::settings(game.engine).leaderboard.web_url = boardUrl;
    // Requests held by the silent service are let go with empty answers first.
    ASSERT_TRUE(game.frameUntil([&] { return game.row(0) == "Norway|5" && !status.object().activeSelf(); }, 20));
    game.closeTopCountries();
  }
}

// The service misbehaves while the player goes home twice. The game plays on
// meanwhile, the client never stays "updating", and once the service answers
// again the next way home brings every pop the service has not counted.
struct FaultCase {
  const char* name;
  FaultyBoard::Fault fault;
  long totalTimeoutMs;
  bool holdsTheFirstRead;  // the second trip is played while the first read waits
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultyService : public ::testing::TestWithParam<FaultCase> {
 protected:
  FaultyBoard board;
  BoardGame game{GetParam().totalTimeoutMs};
};

TEST_P(FaultyService, GoingHomeTwiceLosesNoPopAndTheGamePlaysOn) {
  const FaultCase& c = GetParam();
  board.point(game::settings(game.engine));
  game.toMenuWithCountry("Norway");
  ASSERT_TRUE(game.frameUntil([&] { return game.logged("Get Score is 0") == 1; }));  // the read at wake
  const std::string boardUrl = game::settings(game.engine).leaderboard.web_url;
  board.setFault(c.fault);
  if (c.fault == FaultyBoard::Fault::Refuse)
    game::settings(game.engine).leaderboard.web_url =
        "http://127.0.0.1:" + std::to_string(testing_support::refusingPort()) + "/lb/";

  const int32_t first = game.playToyAndGoHome(0);
  if (c.holdsTheFirstRead) {
    ASSERT_TRUE(game.frameUntil([&] { return board.held() == 1; }));
  }
  const int32_t second = game.playToyAndGoHome(1);
  ASSERT_GT(second, 0);
  // A whole round was played while the service sat on the first request.
  if (c.holdsTheFirstRead) {
    EXPECT_EQ(board.held(), 1u);
  }

  switch (c.fault) {
    case FaultyBoard::Fault::Stall:
      // It answers late: the first read then takes both rounds' pops.
      board.heal();
      ASSERT_TRUE(game.frameUntil([&] { return !game.scores().updating(); }));
      EXPECT_EQ(board.score("Norway"), first + second);
      break;
    case FaultyBoard::Fault::Refuse:
    case FaultyBoard::Fault::Silent:
      // Nothing reached the service: every pop waits for the next way home.
      ASSERT_TRUE(game.frameUntil([&] { return !game.scores().updating(); }, 20));
      EXPECT_EQ(game.scores().score_to_add, first + second);
      EXPECT_EQ(board.score("Norway"), 0);
      break;
    case FaultyBoard::Fault::AddUnanswered:
      // The adds counted but went unanswered: nothing is given back, so
      // nothing is counted twice.
      ASSERT_TRUE(game.frameUntil([&] { return !game.scores().updating(); }, 20));
      EXPECT_EQ(game.scores().score_to_add, 0);
      EXPECT_EQ(board.score("Norway"), first + second);
      break;
    case FaultyBoard::Fault::None:
    case FaultyBoard::Fault::AddLost:
      break;
  }

  board.heal();
  game::settings(game.engine).leaderboard.web_url = boardUrl;
  const int32_t third = game.playAdventureAndGoHome();
  ASSERT_TRUE(game.frameUntil([&] { return !game.scores().updating() && board.score("Norway") > 0; }));
  ASSERT_TRUE(game.frameUntil([&] { return board.score("Norway") == first + second + third; }))
      << board.score("Norway") << " of " << first + second + third;
  EXPECT_EQ(game.scores().score_to_add, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultyService,
                         ::testing::Values(FaultCase{"Stall", FaultyBoard::Fault::Stall, 20000, true},
                                           FaultCase{"Refuse", FaultyBoard::Fault::Refuse, 1500, false},
                                           FaultCase{"Silent", FaultyBoard::Fault::Silent, 1500, false},
                                           FaultCase{"AddUnanswered", FaultyBoard::Fault::AddUnanswered, 1500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Against a service that honours keys, an add that was sent and never
// answered goes again, unchanged, at the next way home: counted once whether
// or not the service had counted it. Each add carries the total it was
// built on and a key of its own.
class UnansweredKeyedAdd : public ::testing::TestWithParam<FaultyBoard::Fault> {
 protected:
  FaultyBoard board;
  BoardGame game{1500};
};

TEST_P(UnansweredKeyedAdd, GoesAgainWithItsKeyAndCountsOnce) {
  board.honourKeys();
  board.point(game::settings(game.engine));
  board.setScore("Norway", 40);  // other players' pops
  game.toMenuWithCountry("Norway");
  ASSERT_TRUE(game.frameUntil([&] { return game.logged("Get Score is 0") == 1; }));  // the read at wake

  // An answered add: the key came back, so this service honours keys.
  const int32_t first = game.playToyAndGoHome(0);
  ASSERT_TRUE(game.frameUntil([&] { return game.logged("Upload Successful") == 1 && !game.scores().updating(); }));
  ASSERT_EQ(board.score("Norway"), 40 + first);

  board.setFault(GetParam());
  const int32_t second = game.playToyAndGoHome(1);
  ASSERT_TRUE(game.frameUntil(
      [&] { return game.logged("Unanswered add of " + std::to_string(second) + " pops goes again with its key") == 1; },
      20));
  ASSERT_TRUE(game.frameUntil([&] { return !game.scores().updating(); }));
  EXPECT_EQ(game.scores().score_to_add, 0);  // nothing given back: it goes again as it was

  board.heal();
  const int32_t third = game.playAdventureAndGoHome();
  ASSERT_TRUE(game.frameUntil([&] { return game.logged("Upload Successful") == 3 && !game.scores().updating(); }));
  EXPECT_EQ(board.score("Norway"), 40 + first + second + third);

  auto sent = board.addHeaders();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].first, "40");
  EXPECT_EQ(sent[1].first, std::to_string(40 + first));
  // The unanswered add went again with the key it had; the new one has its own.
  EXPECT_EQ(sent[2], sent[1]);
  EXPECT_EQ(sent[3].first, std::to_string(40 + first + (GetParam() == FaultyBoard::Fault::AddLost ? 0 : second)));
  std::set<std::string> keys;
  for (auto& [base, key] : sent) {
    EXPECT_EQ(key.size(), 32u);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Faults, UnansweredKeyedAdd,
                         ::testing::Values(FaultyBoard::Fault::AddUnanswered, FaultyBoard::Fault::AddLost),
                         [](const auto& info) {
                           return info.param == FaultyBoard::Fault::AddLost ? "CountedNot" : "CountedUnanswered";
                         });

}  // namespace
