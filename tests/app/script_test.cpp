#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "backends/desktop/Process.h"
#include "content/DemoScene.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "support/ScriptedGame.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

struct ScriptFixture : ::testing::Test {
  Runtime engine;
  HeadlessDriver driver;
  std::ostringstream out;
  app::ScriptRunner runner{engine, driver, out};
  void SetUp() override {
    content::registerDemoScene(engine);
    engine.openScene(content::kDemoScene);
  }
  bool run(const std::string& script) {
    std::istringstream in(script);
    return runner.run(in, "test.script");
  }
  std::vector<nlohmann::json> lines() const {
    std::vector<nlohmann::json> v;
    std::istringstream in(out.str());
    std::string l;
    while (std::getline(in, l))
      if (!l.empty() && l[0] == '{') v.push_back(nlohmann::json::parse(l));
    return v;
  }
};

int countClicks(const std::string& log) {
  int n = 0;
  for (size_t p = log.find("Demo button clicked"); p != std::string::npos; p = log.find("Demo button clicked", p + 1))
    ++n;
  return n;
}

}  // namespace

TEST_F(ScriptFixture, BadLinesStopWithTheirLineNumber) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"frame\nbogus", "test.script:2: unknown command \"bogus\""},
      {"frame x", "test.script:1: frame count must be a whole number: \"x\""},
      {"frame 2 -1", "test.script:1: frame length must be a finite number of seconds, 0 or more: \"-1\""},
      {"frame 1 nan", "test.script:1: frame length must be a finite number of seconds, 0 or more: \"nan\""},
      {"frame 1 inf", "test.script:1: frame length must be a finite number of seconds, 0 or more: \"inf\""},
      {"frame 1 1e40", "test.script:1: frame length must be a finite number of seconds, 0 or more: \"1e40\""},
      {"pointer nan 1", "test.script:1: not a number: \"nan\""},
      {"tap 1 -inf", "test.script:1: not a number: \"-inf\""},
      {"pointer 1", "test.script:1: usage: pointer X Y"},
      {"tap 1 y", "test.script:1: not a number: \"y\""},
      {"drag 0 0 1 1 0", "test.script:1: drag steps must be a whole number of at least 1"},
      {"# comment\n\nclick Nowhere/At/All", "test.script:3: no object at \"Nowhere/At/All\""},
      {"type @NoSuchClass x", "test.script:1: no object carries NoSuchClass"},
      {"click @DemoPad[3]", "test.script:1: no object number 3 carries DemoPad (3 do)"},
      {"click @DemoPad", "test.script:1: \"@DemoPad\" names 3 objects; add [i]"},
      {"dump @DemoPad[x]", "test.script:1: bad index in target \"@DemoPad[x]\""},
      {"dump", "test.script:1: usage: dump TARGET"},
      {"screenshot a.png", "test.script:1: screenshots need the window (run without --headless)"},
  };
  for (auto& c : cases) {
    app::ScriptRunner r(engine, driver, out);
    std::istringstream in(c.script);
    EXPECT_FALSE(r.run(in, "test.script")) << c.script;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST_F(ScriptFixture, ClickGoesThroughThePointerPath) {
  ASSERT_TRUE(run("frame\nclick Canvas/Demo/Button\nlog"));
  EXPECT_EQ(countClicks(out.str()), 1);

  // Hidden, the button does not respond.
  engine.find("Canvas/Demo/Button")->setActive(false);
  ASSERT_TRUE(run("click Canvas/Demo/Button\nlog"));
  EXPECT_EQ(countClicks(out.str()), 1);
  engine.find("Canvas/Demo/Button")->setActive(true);

  // Not interactable, it does not respond either.
  engine.find("Canvas/Demo/Button")->get<Button>()->interactable = false;
  ASSERT_TRUE(run("click Canvas/Demo/Button\nlog"));
  EXPECT_EQ(countClicks(out.str()), 1);
  engine.find("Canvas/Demo/Button")->get<Button>()->interactable = true;

  // Covered by a panel that catches the pointer, it does not respond.
  auto& cover = engine.find("Canvas")->addChild("Cover");
  cover.add<RectTransform>().fill();
  cover.add<Image>().raycastTarget = true;
  ASSERT_TRUE(run("click Canvas/Demo/Button\nlog"));
  EXPECT_EQ(countClicks(out.str()), 1);
}

TEST_F(ScriptFixture, DumpShowsPathActiveRectTextFieldsAndListeners) {
  ASSERT_TRUE(run("frame\ndump Canvas/Demo/Button"));
  auto l = lines();
  ASSERT_EQ(l.size(), 1u);
  auto& j = l[0];
  EXPECT_EQ(j["path"], "Canvas/Demo/Button");
  EXPECT_EQ(j["active"], true);
  EXPECT_EQ(j["text"], "Click me");
  EXPECT_EQ(j["rect"], nlohmann::json({240, 1620, 600, 160}));
  bool sawButton = false;
  for (auto& c : j["components"])
    if (c["type"] == "Button") {
      sawButton = true;
      EXPECT_EQ(c["onClick"], nlohmann::json({"DemoCounter.Click"}));
      EXPECT_EQ(c["interactable"], true);
    }
  EXPECT_TRUE(sawButton);
}

// The table a button's listeners are looked up in, for writing scripts and scenes.
TEST_F(ScriptFixture, OperationsListsTheRegisteredTable) {
  ASSERT_TRUE(run("operations"));
  auto l = lines();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["DemoCounter.Click"], nlohmann::json({{"argument", "none"}, {"instance", false}}));
  EXPECT_EQ(l[0]["Object.setActive"], nlohmann::json({{"argument", "bool"}, {"instance", false}}));
  EXPECT_FALSE(run("operations now"));
  EXPECT_EQ(runner.error(), "test.script:1: usage: operations");
}

TEST_F(ScriptFixture, DragPressesEachColliderItPasses) {
  ASSERT_TRUE(run("frame\ndrag 100 790 1000 790 20\ndump @DemoPad"));
  auto l = lines();
  ASSERT_EQ(l.size(), 3u);
  for (auto& j : l) EXPECT_EQ(j["components"][2]["presses"], 1) << j["path"];
}

TEST_F(ScriptFixture, TypeFillsAFocusedField) {
  auto& fieldObj = engine.find("Canvas")->addChild("Name");
  auto& rt = fieldObj.add<RectTransform>();
  rt.sizeDelta = {600, 120};
  auto& field = fieldObj.add<InputField>();
  std::string changed;
  field.onValueChanged.addListener("Test.Changed", [&](const std::string& t) { changed = t; });
  ASSERT_TRUE(run("frame\ntype Canvas/Name my toy  ok"));
  EXPECT_EQ(field.text(), "my toy  ok");
  EXPECT_EQ(changed, "my toy  ok");
}

// A driver asks whether something is there: nothing is an answer, not the
// end of the run.
TEST_F(ScriptFixture, QueriesOfNothingAnswerAnEmptyLineAndTheRunGoesOn) {
  ASSERT_TRUE(run("frame\ndump Nowhere/At/All\ndump @NoSuchClass\ndump @DemoPad[3]\ndump @DemoPad[2]"));
  std::istringstream in(out.str());
  std::vector<std::string> got;
  for (std::string l; std::getline(in, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 4u) << out.str();
  EXPECT_EQ(got[0], "");
  EXPECT_EQ(got[1], "");
  EXPECT_EQ(got[2], "");
  EXPECT_EQ(nlohmann::json::parse(got[3])["path"], "Pads/Pad2");
}

// The local rotation as the transform's Euler angles: x, then y, then z,
// each in [0, 360), so a driver can tell which way a toy faces.
TEST_F(ScriptFixture, DumpShowsTheLocalRotationInDegrees) {
  struct Case {
    Vec3 set;
    nlohmann::json reads;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{0, 180, 0}, {0, 180, 0}},   {{-18, 194, 0}, {342, 194, 0}},
      {{30, 200, 10}, {30, 200, 10}}, {{0, -90, 45}, {0, 270, 45}},
  };
  Object& pad = *engine.find("Pads/Pad1");
  for (auto& c : cases) {
    pad.transform.setLocalEulerAngles(c.set);
    out.str("");
    ASSERT_TRUE(run("dump Pads/Pad1"));
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]["rotation"], c.reads) << c.set.x << " " << c.set.y << " " << c.set.z;
  }
  // An unturned axis reads 0, never -0, for a driver that compares the text.
  pad.transform.setLocalRotation(Quat(1, 0, 0, 0));
  out.str("");
  ASSERT_TRUE(run("dump Pads/Pad1"));
  EXPECT_NE(out.str().find("\"rotation\":[0.0,0.0,0.0]"), std::string::npos) << out.str();

  // Local, not world: a turned parent leaves its child's own angles alone.
  engine.find("Pads")->transform.setLocalEulerAngles({0, 90, 0});
  pad.transform.setLocalEulerAngles({0, 0, 0});
  out.str("");
  ASSERT_TRUE(run("dump Pads/Pad1"));
  EXPECT_EQ(lines()[0]["rotation"], nlohmann::json({0, 0, 0}));

  // The spinner turns 90 degrees a second about its vertical axis.
  out.str("");
  ASSERT_TRUE(run("frame\ndump Pads/Spinner\nframe 30\ndump Pads/Spinner"));
  auto l = lines();
  ASSERT_EQ(l.size(), 2u);
  double before = l[0]["rotation"][1], after = l[1]["rotation"][1];
  EXPECT_NEAR(after - before, 45.0, 0.01);
}

// For a driver, every line's answer ends with an empty line, and no line of
// an answer is empty itself.
TEST_F(ScriptFixture, EveryAnswerEndsWithAnEmptyLineForADriver) {
  runner.endEachAnswer(true);
  engine.log().takeNew();
  engine.log().write("");
  engine.log().write("two\nlines");
  ASSERT_TRUE(run("frame\n# a comment\ndump Nowhere\ndump @DemoPad\nlog\nstatics"));
  std::vector<std::vector<std::string>> answers(1);
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);) {
    if (l.empty())
      answers.emplace_back();
    else
      answers.back().push_back(l);
  }
  ASSERT_EQ(answers.size(), 7u) << out.str();  // six answers, then nothing
  EXPECT_TRUE(answers[0].empty());             // frame
  EXPECT_TRUE(answers[1].empty());             // the comment
  EXPECT_TRUE(answers[2].empty());             // nothing there
  EXPECT_EQ(answers[3].size(), 3u);            // the three pads
  EXPECT_EQ(answers[4], (std::vector<std::string>{" ", "two lines"}));
  EXPECT_EQ(answers[5].size(), 1u);
  EXPECT_TRUE(answers[6].empty());
}

// The driven game, read one object at a time.
struct Driven : testing_support::ScriptedGame {
  // The one object a dump names, or null when nothing is there.
  nlohmann::json dump(const std::string& target) {
    auto lines = ask("dump " + target);
    if (lines.size() > 1) ADD_FAILURE() << target << " names " << lines.size() << " objects";
    return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines[0]);
  }
};

TEST(StdinScript, ADriverPlaysTheGameFromItsAnswers) {
  Driven d;
  ASSERT_TRUE(d.start());
  EXPECT_TRUE(d.ask("frame").empty());

  // The cover's Play button comes once the game scene is in and its bar has
  // filled; until the scene is in, it is not there at all.
  bool sawNothing = false;
  for (int tries = 0;; ++tries) {
    ASSERT_LT(tries, 100) << "the cover never offered Play";
    auto play = d.dump("Canvas/LoadingArea/LoadingFinishButton");
    if (play.is_null()) sawNothing = true;
    if (play.is_object() && play["active"] == true) break;
    d.ask("frame 5");
  }
  EXPECT_TRUE(sawNothing);
  d.ask("click Canvas/LoadingArea/LoadingFinishButton");
  if (d.dump("Canvas/WelcomePanel")["active"] == true) d.ask("click Canvas/WelcomePanel/Card/Close");
  ASSERT_EQ(d.dump("Canvas/Menu")["active"], true);

  // The first toy; its bubbles are found by asking until nothing answers.
  d.ask("click Canvas/Menu/Toys/Grid/Toy0");
  d.ask("frame 2");
  std::vector<std::pair<double, double>> bubbles;
  for (int i = 0;; ++i) {
    auto pop = d.dump("@PopCheck[" + std::to_string(i) + "]");
    if (pop.is_null()) break;
    ASSERT_TRUE(pop["rect"].is_array());
    bubbles.push_back(
        {double(pop["rect"][0]) + double(pop["rect"][2]) / 2, double(pop["rect"][1]) + double(pop["rect"][3]) / 2});
  }
  EXPECT_EQ(bubbles.size(), content::toyShapes()[0].bubbles.size());
  EXPECT_EQ(d.dump("@AllPopChecker")["rotation"], nlohmann::json({0, 180, 0}));  // the front faces the player

  // A held finger over every bubble; the toy then turns its back to the player.
  for (auto [x, y] : bubbles) {
    d.ask("pointer " + std::to_string(x) + " " + std::to_string(y));
    d.ask("press");
    d.ask("frame");
  }
  d.ask("release");
  for (int tries = 0; d.dump("@AllPopChecker")["rotation"] != nlohmann::json({0, 0, 0}); ++tries) {
    ASSERT_LT(tries, 30) << "the toy never turned";
    d.ask("frame 10");
  }

  // The end of the input ends the run.
  d.game.closeInput();
  EXPECT_EQ(d.game.wait(std::chrono::seconds(30)), 0);
}

TEST(StdinScript, ABadLineEndsTheRunNamingIt) {
  Driven d;
  ASSERT_TRUE(d.start(/*joinErrors=*/true));
  EXPECT_TRUE(d.ask("frame").empty());
  ASSERT_TRUE(d.game.write("bogus\n"));
  EXPECT_EQ(d.game.wait(std::chrono::seconds(30)), 1);
  EXPECT_NE(d.game.output().find("popit: stdin:2: unknown command \"bogus\""), std::string::npos) << d.game.output();
}

// Only a regular file is a script: a folder would read as empty and succeed,
// /dev/zero would be read for ever.
TEST(ScriptFile, WhatIsNoRegularFileIsRefusedInOneLine) {
  testing_support::TempDir dir;
  auto config = dir.write("popit.toml", "");
  struct Case {
    std::string script;
    std::string error;
  } cases[] = {
      {dir.path().string(), "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {(dir.path() / "missing.txt").string(), "cannot read the script"},
  };
  for (auto& c : cases) {
    backends::desktop::Process game;
    ASSERT_TRUE(game.start({std::string(POPIT_BINARY_DIR) + "/popit", "--headless", "--script", c.script, "--data-dir",
                            (dir.path() / "data").string(), "--config", config.string()},
                           {.captureOutput = true, .joinErrors = true}));
    EXPECT_EQ(game.wait(std::chrono::seconds(30)), 2) << c.script;
    const std::string& o = game.output();
    EXPECT_NE(o.find(c.error), std::string::npos) << o;
    EXPECT_EQ(std::count(o.begin(), o.end(), '\n'), 1) << o;
  }
}

TEST(Options, FlagsAndTheirErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when the flags are good
    bool version = false;
  } cases[] = {
      {{}, ""},
      {{"--headless", "--script", "s.txt", "--data-dir", "d"}, ""},
      {{"--headless", "--script", "-"}, ""},
      {{"--screenshot", "a.png", "--frames", "3"}, ""},
      {{"--headless"}, "--headless needs --script FILE, --frames N or --until-scene NAME"},
      {{"--headless", "--until-scene", "Game"}, ""},
      {{"--script"}, "--script needs a value"},
      {{"--frames", "x"}, "--frames needs a whole number, not \"x\""},
      {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
      {{"--bogus"}, "unknown flag \"--bogus\""},
      // "--name=value" is "--name value"; "--" ends the flags.
      {{"--screenshot=a.png", "--frames=3", "--quiet"}, ""},
      {{"--headless", "--script=-", "--"}, ""},
      {{"--data-dir=", "--headless", "--frames=1"}, ""},
      {{"--frames=x"}, "--frames needs a whole number, not \"x\""},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--", "--headless"}, "unexpected argument \"--headless\""},
      {{"game.txt"}, "unexpected argument \"game.txt\""},
      {{"--version", "--bogus"}, "", true},  // the version, whatever follows
      {{"--headless", "--version"}, "", true},
  };
  for (auto& c : cases) {
    auto o = app::parseOptions(c.args);
    EXPECT_EQ(o.ok(), std::string(c.error).empty());
    EXPECT_EQ(o.error(), c.error);
    if (o) {
      EXPECT_EQ(o->version, c.version);
    }
  }
}

// The program as a player starts it: headless, it loads no part of the
// window back end (SDL, its audio stack, the GL driver), and `--until-scene`
// ends the run at the first frame of the scene it names, saying so.
TEST(Program, AHeadlessRunLoadsNoWindowBackEndAndStopsAtTheSceneAsked) {
  Driven d;
  ASSERT_TRUE(d.start());
  EXPECT_TRUE(d.ask("frame 30").empty());  // into "Game"
  std::ifstream maps("/proc/" + std::to_string(d.game.pid()) + "/maps");
  std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  for (const char* lib : {"libSDL2", "libpopit_window", "libepoxy", "libGL"})
    EXPECT_EQ(text.find(lib), std::string::npos) << lib << " is loaded";
  d.game.closeInput();
  d.game.wait(std::chrono::seconds(30));

  testing_support::TempDir dir;
  auto config = dir.write("popit.toml", "");
  backends::desktop::Process run;
  ASSERT_TRUE(run.start({std::string(POPIT_BINARY_DIR) + "/popit", "--headless", "--until-scene", "Game", "--frames",
                         "100000", "--data-dir", (dir.path() / "data").string(), "--config", config.string()},
                        {.captureOutput = true}));
  EXPECT_EQ(run.wait(std::chrono::seconds(30)), 0);
  EXPECT_NE(run.output().find("drawn Game\n"), std::string::npos) << run.output();
}
