/*
 * Runs the leaderboard code against an HTTP server inside the test process and lets a test script
 * the answers and read back the requests. SetUp starts the server and points the game's settings
 * at it, and open() then builds the scene, so a reply or stored country that the first read must
 * see is set before open(). Requests arrive on the server's threads and meet the test thread in
 * PeerScript, under its mutex, which is why tests use set(), adds() and targets(). The game moves
 * only while frames run: frameUntil waits for a condition, and runFor lets time pass to show that
 * nothing more happens.
 */
#pragma once
// A scene with the leaderboard object (HighScores, DisplayHighscores and a
// 10-row view) and country detection, against a real HTTP peer on
// 127.0.0.1 that plays the four services, with a real SQLite store.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Web.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/leaderboard/DemoScoreUpdate.h"
#include "game/leaderboard/DisplayHighscores.h"
#include "game/leaderboard/HighScores.h"
#include "game/shell/GameSettings.h"
#include "support/HttpPeer.h"
#include "support/TempDir.h"

using namespace game;

namespace lbtest {

// The game's classes, as the tests name them.

// A picture of w x h opaque pixels, red `r`, in a clear margin of `margin` pixels.
inline std::string pngOf(int w, int h, uint8_t r, int margin = 0) {
  // All four bytes of a pixel start at 255, so rewriting the first one sets red and leaves the
  // pixel opaque.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r;
  // From here w and h are the framed size, so the copy below subtracts the margins again to find
  // the source row. A 6 x 4 picture with margin 3 becomes 12 x 10; a 0 x 0 one with margin 2
  // becomes 4 x 4 clear pixels and the loops copy nothing.
  w += 2 * margin;
  h += 2 * margin;
  std::vector<uint8_t> framed(static_cast<size_t>(w) * h * 4, 0);
  for (int y = margin; y < h - margin; ++y)
    for (int x = margin; x < w - margin; ++x)
      for (int c = 0; c < 4; ++c)
        framed[(size_t(y) * w + x) * 4 + c] = px[(size_t(y - margin) * (w - 2 * margin) + (x - margin)) * 4 + c];
  px = std::move(framed);
  std::string out;
  // The encoder takes a plain function pointer, so the lambda captures nothing and gets the string
  // through ctx.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// What the peer answers; changed by the tests under the lock.
struct PeerScript {
  // Guards all the fields below, which the server's threads and the test thread both use.
  std::mutex mutex;
  std::string list = "";
  int listStatus = 200;
  int topStatus = 200;
  std::string top = "";
  int addStatus = 200;
  // Waited after the add is recorded, so a client can time out on an add the peer has already
  // taken.
  int addDelayMs = 0;
  std::string ip = "203.0.113.9";
  int ipStatus = 200;
  std::string geo = R"({"ip":"203.0.113.9","country_name":"Norway"})";
  std::string flag;                  // "" for a small flag of its own for each name
  std::vector<std::string> targets;  // every request, raw, in order
  std::vector<std::string> adds;     // the add requests' raw paths
};

class LeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = peer.server();
    s.Get(R"(/[\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    peer.start();
    // Small limits keep the time-out tests short: an answer delayed by 2500 ms fails after about
    // one second.
    engine::WebLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.totalTimeoutMs = 1000;
    limits.maxReplyBytes = 256 * 1024;
    e.setWeb(engine::makeCurlWeb(limits));
    e.setPrefs(engine::openSqlitePrefs(dir.path() / "prefs.sqlite"));
    auto& cfg = game::settings(e);
    cfg.leaderboard.web_url = peer.url("/lb/");
    cfg.leaderboard.public_code = "pub";
    cfg.leaderboard.private_code = "PRIVATE-write-code";
    cfg.country.ip_echo_url = peer.url("/ip");
    cfg.country.geo_lookup_url = peer.url("/geo/");
    cfg.country.flag_base_url = peer.url("/flags/png/");
  }

  // Matches the raw target, not the decoded path, so the tests see exactly how the client escaped
  // a name.
  void serve(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(script.mutex);
    script.targets.push_back(req.target);
    const std::string& t = req.target;
    auto reply = [&](int status, const std::string& body, const char* type = "text/plain") {
      res.status = status;
      res.set_content(body, type);
    };
    if (t == "/lb/pub/pipe") return reply(script.listStatus, script.list);
    if (t == "/lb/pub/pipe/0/10") return reply(script.topStatus, script.top);
    if (t.rfind("/lb/PRIVATE-write-code/add/", 0) == 0) {
      script.adds.push_back(t.substr(std::string("/lb/PRIVATE-write-code").size()));
      // Copied before the lock is released, because a test may change the script during the delay.
      int delay = script.addDelayMs;
      int status = script.addStatus;
      // Sleeping with the lock held would block set(), adds() and the other requests.
      lock.unlock();
      if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      lock.lock();
      return reply(status, "OK");
    }
    if (t == "/ip") return reply(script.ipStatus, script.ip);
    if (t.rfind("/geo/", 0) == 0) return reply(200, script.geo, "application/json");
    if (t.rfind("/flags/png/", 0) == 0) {
      // The order decides: a "Nowhere" flag is missing even when script.flag is set, and
      // script.flag wins over the pictures chosen by name.
      if (t.find("Nowhere") != std::string::npos) return reply(404, "no such flag");
      if (!script.flag.empty()) return reply(200, script.flag, "image/png");
      if (t.find("Framed") != std::string::npos) return reply(200, pngOf(6, 4, 7, 3), "image/png");
      if (t.find("Clear") != std::string::npos) return reply(200, pngOf(0, 0, 7, 2), "image/png");
      return reply(200, pngOf(6, 4, static_cast<uint8_t>(t.size())), "image/png");
    }
    reply(404, "not here");
  }

  // Builds the scene: the leaderboard object, and detection when asked.
  void open(bool withDetection = false, size_t rows = 10) {
    e.registerScene("Board", [withDetection, rows](engine::Scene& s) {
      auto& board = s.addRoot("Board");
      board.add<HighScores>();
      auto& view = board.add<DisplayHighscores>();
      for (size_t i = 0; i < rows; ++i) {
        auto& row = board.addChild("Row" + std::to_string(i));
        view.rNames.push_back(engine::refOf(&row.addChild("Name").add<engine::Text>()));
        view.rScores.push_back(engine::refOf(&row.addChild("Score").add<engine::Text>()));
        view.flags.push_back(engine::refOf(&row.addChild("Flag").add<engine::Image>()));
      }
      if (withDetection) s.addRoot("Detect").add<DemoScoreUpdate>();
    });
    e.openScene("Board");
    scores = e.find("Board")->get<HighScores>();
    view = e.find("Board")->get<DisplayHighscores>();
  }

  bool frameUntil(const std::function<bool()>& done, double seconds = 5.0) {
    return testing_support::frameUntil(e, done, seconds);
  }
  // Runs frames of real time (10 ms each, a little game time each).
  void runFor(double seconds) {
    // Game time runs ahead of real time here: a turn adds 10 ms to the game but sleeps about 2 ms,
    // so runFor(0.3) can pass up to 1.5 s of game time. Keep this in mind near the view's 6 s
    // refresh.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      e.frame(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool logged(const std::string& line) const {
    for (auto& l : const_cast<engine::Runtime&>(e).log().lines())
      if (l == line) return true;
    return false;
  }
  size_t count(const std::string& line) {
    size_t n = 0;
    for (auto& l : e.log().lines()) n += l == line;
    return n;
  }
  // Returns a copy, so the caller can walk it while further requests arrive.
  std::vector<std::string> adds() {
    std::lock_guard lock(script.mutex);
    return script.adds;
  }
  std::vector<std::string> targets() {
    std::lock_guard lock(script.mutex);
    return script.targets;
  }
  // The change runs with the lock held; calling adds() or targets() inside it would deadlock.
  void set(const std::function<void(PeerScript&)>& change) {
    std::lock_guard lock(script.mutex);
    change(script);
  }
  size_t requestsTo(const std::string& target) {
    size_t n = 0;
    for (auto& t : targets()) n += t == target;
    return n;
  }

  // Members are destroyed in reverse order: the engine goes before the peer it talks to, the peer
  // before the script its handler writes, and the directory with the SQLite file last.
  testing_support::TempDir dir;
  PeerScript script;
  testing_support::HttpPeer peer;
  engine::Runtime e;
  // Both stay null until open() and point into the scene, which owns the components.
  HighScores* scores = nullptr;
  DisplayHighscores* view = nullptr;
};

}  // namespace lbtest
