// The script's fingers on the real "Game" scene: `touch ID X Y` puts a
// finger down (or moves it), `untouch ID` lifts it, and every finger pops
// the bubble under it.
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScriptRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/scene/Pointer.h"
#include "game/play/PopsGameHandler.h"
#include "game/toy/AllPopChecker.h"
#include "support/RealGame.h"

using namespace engine;

namespace {

struct TouchScript : ::testing::Test {
  testing_support::RealGame game;
  HeadlessDriver driver;
  std::ostringstream out;
  app::ScriptRunner runner{game.engine, driver, out};
  game::AllPopChecker* toy = nullptr;

  void SetUp() override {
    game.toMenu();
    auto* play = game::PopsGameHandler::Instance.get();
    ASSERT_TRUE(play);
    play->PlayDefaultModel(0);
    game.frames(3);
    toy = play->current_pop_parent.get();
    ASSERT_TRUE(toy);
    ASSERT_GE(toy->AllPops.size(), 4u);
  }
  bool run(const std::string& script) {
    std::istringstream in(script);
    return runner.run(in, "fingers.script");
  }
  // A bubble's centre in canvas pixels, as a script names places.
  std::string place(size_t i) {
    auto* col = toy->AllPops[i]->object().get<BoxCollider>();
    Rect r = col->screenRect(*Camera::main(), game.engine.screenSize());
    float s = std::min(game.engine.screenSize().x / 1080.0f, game.engine.screenSize().y / 1920.0f);
    Vec2 c = r.center() / s;
    return std::to_string(c.x) + " " + std::to_string(c.y);
  }
  int popped() const {
    int n = 0;
    for (auto& p : toy->AllPops) n += p->isFrontPopped ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(TouchScript, TwoFingersPopTwoBubblesInTheSameFrame) {
  ASSERT_TRUE(run("touch 1 " + place(0) + "\ntouch 2 " + place(3) + "\nframe"));
  EXPECT_TRUE(toy->AllPops[0]->isFrontPopped);
  EXPECT_TRUE(toy->AllPops[3]->isFrontPopped);
  EXPECT_EQ(popped(), 2);
  EXPECT_EQ(toy->poped_count, 2);

  // The second finger slides onto another bubble and pops it; the first rests.
  ASSERT_TRUE(run("touch 2 " + place(1) + "\nframe 2"));
  EXPECT_TRUE(toy->AllPops[1]->isFrontPopped);
  EXPECT_EQ(popped(), 3);

  // Lifted, each finger is gone after its frame.
  ASSERT_TRUE(run("untouch 2\nframe\nuntouch 1\nframe"));
  EXPECT_TRUE(game.engine.touches().empty());
  EXPECT_FALSE(game.engine.pointer().present);
  EXPECT_EQ(popped(), 3);
}

TEST_F(TouchScript, BadFingerLinesSayWhatIsWrong) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"touch 1 200", "fingers.script:1: usage: touch ID X Y"},
      {"touch x 1 2", "fingers.script:1: a finger's ID must be a whole number of at least 0: \"x\""},
      {"touch -1 1 2", "fingers.script:1: a finger's ID must be a whole number of at least 0: \"-1\""},
      {"touch 1 a 2", "fingers.script:1: not a number: \"a\""},
      {"untouch", "fingers.script:1: usage: untouch ID"},
      {"untouch 4", "fingers.script:1: no finger 4 is down"},
  };
  for (auto& c : cases) {
    app::ScriptRunner r(game.engine, driver, out);
    std::istringstream in(c.line);
    EXPECT_FALSE(r.run(in, "fingers.script")) << c.line;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(popped(), 0) << "a bad line puts no finger down";
}
