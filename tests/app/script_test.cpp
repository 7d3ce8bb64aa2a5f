#include <gtest/gtest.h>

#include <sstream>

#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "content/DemoScene.h"
#include "engine/core/Engine.h"
#include "engine/scene/UI.h"

using namespace engine;

namespace {

struct ScriptFixture : ::testing::Test {
  Engine engine;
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
      {"frame 2 -1", "test.script:1: frame length must be seconds: \"-1\""},
      {"pointer 1", "test.script:1: usage: pointer X Y"},
      {"tap 1 y", "test.script:1: not a number: \"y\""},
      {"drag 0 0 1 1 0", "test.script:1: drag steps must be a whole number of at least 1"},
      {"# comment\n\nclick Nowhere/At/All", "test.script:3: no object at \"Nowhere/At/All\""},
      {"dump @NoSuchClass", "test.script:1: no object carries NoSuchClass"},
      {"dump @DemoPad[3]", "test.script:1: no object number 3 carries DemoPad (3 do)"},
      {"click @DemoPad", "test.script:1: \"@DemoPad\" names 3 objects; add [i]"},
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

TEST(Options, FlagsAndTheirErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // "" when the flags are good
  } cases[] = {
      {{}, ""},
      {{"--headless", "--script", "s.txt", "--data-dir", "d"}, ""},
      {{"--screenshot", "a.png", "--frames", "3"}, ""},
      {{"--headless"}, "--headless needs --script FILE or --frames N"},
      {{"--script"}, "--script needs a value"},
      {{"--frames", "x"}, "--frames needs a whole number, not \"x\""},
      {{"--screenshot", "a.png"}, "--screenshot needs --frames N"},
      {{"--bogus"}, "unknown flag \"--bogus\""},
  };
  for (auto& c : cases) {
    auto o = app::parseOptions(c.args);
    EXPECT_EQ(o.ok(), std::string(c.error).empty());
    EXPECT_EQ(o.error(), c.error);
  }
}
