// Sharing the store link through the share sheet: the text, the intent's
// calls in order, and when it is sent.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Config.h"
#include "game/services/CorvanMonetization.h"
#include "game/shell/GameSettings.h"
#include "support/RecordingServices.h"

using namespace game;

using namespace engine;

namespace {

// Presses the share button `presses` times during the next frame's updates,
// the way a button's click arrives in the middle of a frame.
struct SharePresser : Component {
  POPIT_COMPONENT(SharePresser)
  int presses = 0;
  // Counting down to zero uses the request up in one update, so a later frame presses nothing
  // unless presses is set again.
  void update() override {
    for (; presses > 0; --presses) CorvanMonetization::instance->OnAndroidTextSharingClick();
  }
};

// Member order matters here: recorded is initialised from engine.services(), so engine has to be
// declared above it. The settings are written before the scene opens, because the component's
// texts are expected to come from them.
struct ShareFixture : ::testing::Test {
  Runtime engine;
  IntentBridge& recorded = testing_support::installIntentBridge(engine.services());
  SharePresser* presser = nullptr;
  Phase lastPhase = Phase::Time;
  std::vector<Phase> sentAt;  // the frame phase at each startActivity
  // Starts at -1, which no counted frame would match, so a send that never happened cannot pass
  // the frame comparison.
  long long frameAtSend = -1;

  void SetUp() override {
    engine.services().appIdentifier = "org.example.popit";
    auto& store = game::settings(engine).store;
    store.details_url = "https://store.example/store/apps/details?id=";
    store.title = "Pop it with me";
    store.description = "The calmest toy on your phone.";
    // The lambda runs when the scene is built, so presser stays null until openScene has been
    // called at the end of SetUp.
    engine.registerScene("Game", [this](Scene& s) {
      s.addRoot("Monetization").add<CorvanMonetization>();
      presser = &s.addRoot("Presser").add<SharePresser>();
    });
    // onPhase notes the phase the engine is in, and the startActivity callback below copies that
    // note. This is how a send gets tied to a point in the frame without the component taking
    // part.
    engine.onPhase = [this](Phase p) { lastPhase = p; };
    bridge().onStartActivity = [this](const Intent&) {
      sentAt.push_back(lastPhase);
      frameAtSend = engine.time().frameCount;
    };
    engine.openScene("Game");
  }
  IntentBridge& bridge() { return recorded; }
  CorvanMonetization& links() { return *CorvanMonetization::instance; }
  // Sets the count and then runs one whole frame, so on return both the press in update and the
  // work at the end of that frame are over.
  void pressInNextFrame(int times = 1) {
    presser->presses = times;
    engine.frame(1.0f / 60);
  }
  // An intent without a target gives an empty string, while a missing key makes at() throw, which
  // fails the test instead of passing for an empty extra.
  static std::string extra(const Intent& chooser, const char* key) {
    return chooser.target ? chooser.target->extras.at(key) : "";
  }
};

// The whole path with one press: the chooser is the intent that gets started, and the send intent
// with the texts sits inside it as its target.
TEST_F(ShareFixture, ChooserCarriesTwoLinesAndTheSubjectAfterTheFrameEnds) {
  pressInNextFrame();
  ASSERT_EQ(bridge().started.size(), 1u);
  const Intent& chooser = bridge().started[0];
  EXPECT_EQ(chooser.action, IntentBridge::kActionChooser);
  EXPECT_EQ(chooser.chooserTitle, "Share Via");
  // Asserted, not just expected, because the lines below dereference the target.
  ASSERT_TRUE(chooser.target);
  EXPECT_EQ(chooser.target->action, IntentBridge::kActionSend);
  EXPECT_EQ(chooser.target->type, "text/plain");
  EXPECT_EQ(extra(chooser, IntentBridge::kExtraSubject), "Pop it with me");
  // Empty package name and no rate yet: the link carries an empty id.
  EXPECT_EQ(extra(chooser, IntentBridge::kExtraText),
            "https://store.example/store/apps/details?id=&hl=en\nThe calmest toy on your phone.");
  EXPECT_EQ(sentAt, std::vector<Phase>{Phase::EndOfFrame});
  // The press and the send happen inside the same frame() call, so equal counts mean that no
  // second frame was needed.
  EXPECT_EQ(frameAtSend, engine.time().frameCount) << "sent at the end of the frame of the press";

  // The complete list of bridge calls, compared in order. An extra lookup or two swapped calls
  // fail here even if the finished intent is the same; note that each EXTRA name is read just
  // before the putExtra that uses it.
  const std::vector<std::string> calls{
      "findClass(android.content.Intent)",
      "Intent.new()",
      "Intent.ACTION_SEND",
      "Intent.setAction(android.intent.action.SEND)",
      "Intent.setType(text/plain)",
      "Intent.EXTRA_SUBJECT",
      "Intent.putExtra(android.intent.extra.SUBJECT, Pop it with me)",
      "Intent.EXTRA_TEXT",
      "Intent.putExtra(android.intent.extra.TEXT, https://store.example/store/apps/details?id=&hl=en\n"
      "The calmest toy on your phone.)",
      "currentActivity",
      "Intent.createChooser(<android.content.Intent>, Share Via)",
      "Activity.startActivity(<android.content.Intent>)",
  };
  EXPECT_EQ(bridge().calls, calls);
}

// The link is built from the name the component holds when the button is pressed, not from the one
// it had when the scene opened. Both cases change the name after SetUp and expect the change in
// the link.
TEST_F(ShareFixture, PackageNameIsTakenAtThePress) {
  struct Case {
    const char* name;
    std::function<void(CorvanMonetization&)> before;
    const char* link;
  } cases[] = {
      {"set in the settings", [](CorvanMonetization& c) { c.Android_Package_Name = "com.maker.popit"; },
       "https://store.example/store/apps/details?id=com.maker.popit&hl=en"},
      {"filled by a rate earlier in the run", [](CorvanMonetization& c) { c.RateUs(); },
       "https://store.example/store/apps/details?id=org.example.popit&hl=en"},
  };
  for (auto& c : cases) {
    // Both cases share one component. Without clearing, the second would still hold
    // com.maker.popit, and RateUs fills in the app's identifier only when the name is empty.
    links().Android_Package_Name.clear();
    bridge().started.clear();
    c.before(links());
    pressInNextFrame();
    ASSERT_EQ(bridge().started.size(), 1u) << c.name;
    EXPECT_EQ(extra(bridge().started[0], IntentBridge::kExtraText),
              std::string(c.link) + "\nThe calmest toy on your phone.")
        << c.name;
  }
}

// The line break after the link is there whatever the description holds, so the text ends in
// "&hl=en" and a newline.
TEST_F(ShareFixture, EmptyDescriptionLeavesAnEmptySecondLine) {
  links().Description = "";
  links().Android_Package_Name = "com.maker.popit";
  pressInNextFrame();
  ASSERT_EQ(bridge().started.size(), 1u);
  EXPECT_EQ(extra(bridge().started[0], IntentBridge::kExtraText),
            "https://store.example/store/apps/details?id=com.maker.popit&hl=en\n");
}

// Presses are not merged: two clicks in one update give two chooser intents at the end of that
// frame. The extra frame afterwards shows that neither is sent again.
TEST_F(ShareFixture, TwoPressesInOneFrameSendTwoIntents) {
  pressInNextFrame(2);
  EXPECT_EQ(bridge().started.size(), 2u);
  EXPECT_EQ(sentAt, (std::vector<Phase>{Phase::EndOfFrame, Phase::EndOfFrame}));
  engine.frame(1.0f / 60);
  EXPECT_EQ(bridge().started.size(), 2u);
}

TEST_F(ShareFixture, PressBetweenFramesSendsAtTheNextFramesEnd) {
  // Called directly, outside any frame, so nothing may reach the bridge until a frame runs to its
  // end.
  links().OnAndroidTextSharingClick();
  EXPECT_TRUE(bridge().started.empty());
  engine.frame(1.0f / 60);
  EXPECT_EQ(sentAt, std::vector<Phase>{Phase::EndOfFrame});
}

TEST_F(ShareFixture, NoAndroidRuntimeSharesNothingAndGoesOn) {
  // Answers null for both the class and the activity, the two things the share asks the bridge for
  // by name.
  struct NoRuntime : AndroidBridge {
    std::shared_ptr<BridgeClass> findClass(const std::string&) override { return nullptr; }
    std::shared_ptr<BridgeObject> currentActivity() override { return nullptr; }
  };
  engine.services().setBridge(std::make_unique<NoRuntime>());
  pressInNextFrame();
  // A second frame gives anything left over from the press a chance to run before the check that
  // the component is still there.
  engine.frame(1.0f / 60);
  EXPECT_TRUE(CorvanMonetization::instance);
}

}  // namespace
