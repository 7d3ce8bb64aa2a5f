// Going home hands the pops to the leaderboard, checked at a real HTTP peer
// on 127.0.0.1 that plays the leaderboard service.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/net/Web.h"
#include "engine/store/Config.h"
#include "game/creation/DataBase.h"
#include "game/shell/GameSettings.h"
#include "play/PlayFixture.h"
#include "support/HttpPeer.h"

using namespace game;

using namespace engine;
using playtest::kDt;

namespace {

// The peer's list never changes: country B's row stays at 10 whatever is written, so each expected
// write is 10 plus the pops of that test. The handler runs on the peer's thread while the test
// runs frames, so list and adds are touched under the mutex once the peer has started.
struct HandOver : playtest::PlayFixture {
  testing_support::HttpPeer peer;
  std::mutex mutex;
  std::string list = "A|5\nB|10";
  std::vector<std::string> adds;

  void SetUp() override {
    peer.server().Get(R"(/[\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      const std::string writePrefix = "/lb/write/add/";
      if (req.target == "/lb/read/pipe") {
        res.set_content(list, "text/plain");
      } else if (req.target.rfind(writePrefix, 0) == 0) {
        // Keeps only what follows the prefix, so a write of 13 for B is recorded as "B/13".
        adds.push_back(req.target.substr(writePrefix.size()));
        res.set_content("OK", "text/plain");
      } else {
        res.status = 404;
      }
    });
    peer.start();
    WebLimits limits;
    limits.totalTimeoutMs = 2000;
    engine.setWeb(makeCurlWeb(limits));
    // The peer must be started before its address is asked for, and the address, codes and country
    // are set before open() runs the scene's first frame.
    game::settings(engine).leaderboard.web_url = peer.url("/lb/");
    game::settings(engine).leaderboard.public_code = "read";
    game::settings(engine).leaderboard.private_code = "write";
    DataBase::SaveCurrentCountry("B");
    open();
  }
  // Closes curl's kept-alive connections before the peer stops, which would
  // otherwise wait them out.
  void TearDown() override { engine.setWeb(std::make_unique<OfflineWeb>()); }
  std::vector<std::string> sent() {
    std::lock_guard lock(mutex);
    return adds;
  }
  // Frames of real time, so the transfers move on.
  void runFor(double seconds) {
    // Real time decides when this ends; game time moves 0.01 s per frame regardless, so the two
    // drift apart.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      engine.frame(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool runUntilSent(size_t n) {
    // Gives up after five seconds instead of hanging. More than n writes also pass, so callers
    // compare the whole list afterwards.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sent().size() < n && std::chrono::steady_clock::now() < end) runFor(0.02);
    return sent().size() >= n;
  }
};

TEST_F(HandOver, RelaxPopsReachTheCountrysRowOnceAndTheCounterStartsAgain) {
  scene.pops->PlayDefaultModel(0);
  engine.frame(kDt);
  toytest::dragOver(engine, {bubbles()[0], bubbles()[1], bubbles()[2]});
  toytest::lift(engine);
  clickHome();
  scene.pops->GoToHome();
  EXPECT_EQ(PopCountHandler::popCount, 0);
  ASSERT_TRUE(runUntilSent(1));
  // Leaves time for a second write to arrive, which the comparison below would catch.
  runFor(0.2);
  EXPECT_EQ(sent(), std::vector<std::string>{"B/13"});
  EXPECT_EQ(scene.board->score_to_add, 0);
}

TEST_F(HandOver, GoingHomeWithoutAPopStillSendsTheUpdate) {
  scene.pops->PlayDefaultModel(1);
  scene.pops->GoToHome();
  ASSERT_TRUE(runUntilSent(1));
  // No pops still writes the row's own total, 10 + 0.
  EXPECT_EQ(sent(), std::vector<std::string>{"B/10"});
}

TEST_F(HandOver, AdventureSendsNothingAtGameOverAndEverythingAtHome) {
  scene.adventure->Totaltime = 1.0f;
  scene.adventure->StartAdventureMode();
  engine.frame(kDt);
  toytest::dragOver(engine, {bubbles()[0], bubbles()[1]});
  toytest::lift(engine);
  // Longer than the 1 s clock, so the game is over by the end.
  toytest::wait(engine, 1.1f);
  ASSERT_TRUE(scene.gameOver->activeSelf());
  // Without these frames a write begun at game over might not have arrived yet, and the empty
  // check would prove nothing.
  runFor(0.3);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(PopCountHandler::popCount, 2);
  scene.adventure->GoToHome();
  EXPECT_EQ(PopCountHandler::popCount, 0);
  ASSERT_TRUE(runUntilSent(1));
  EXPECT_EQ(sent(), std::vector<std::string>{"B/12"});
}

}  // namespace
