// Registration with the push-notification service, and the listener's log.
#include <gtest/gtest.h>

#include "backends/desktop/DesktopServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "game/services/PushMessageListener.h"
#include "game/services/PushServiceHandler.h"
#include "support/RecordingServices.h"

using namespace game;

using namespace engine;

namespace {

// Runs a push handler inside a real engine scene and checks what it asks of the push client.
// open() builds the scene, but registration waits for the first frame, so a test must call
// engine.frame() before it looks at the calls. The engine is declared before the recorder because
// the recorder is installed into the engine's services while the fixture is constructed.
struct PushFixture : ::testing::Test {
  Runtime engine;
  testing_support::RecordingPush& recorded = testing_support::installRecordingPush(engine.services());
  PushServiceHandler* handler = nullptr;
  void open(const std::string& appId) {
    // The handler pointer stays null until openScene() has run this builder.
    engine.registerScene("Game", [&, appId](Scene& s) {
      handler = &s.addRoot("Services").add<PushServiceHandler>();
      handler->Push_App_Id = appId;
    });
    engine.openScene("Game");
  }
  testing_support::RecordingPush& push() { return recorded; }
};

TEST_F(PushFixture, RegistersOnceAtFirstStartInOrder) {
  open("0f5e-app");
  EXPECT_TRUE(push().calls.empty());
  engine.frame(1.0f / 60);
  const std::vector<std::string> expected{
      "setLogLevel 6 0",  // verbose, no on-screen alerts
      "startInit 0f5e-app",     "handleNotificationOpened", "settings AutoPrompt=false InAppLaunchURL=false", "endInit",
      "setInFocusDisplaying 2",  // a system notification
  };
  EXPECT_EQ(push().calls, expected);
  // Ties the bare 6 and 2 in the expected strings to the enum's names.
  EXPECT_EQ(int(PushClient::LogLevel::Verbose), 6);
  EXPECT_EQ(int(PushClient::Display::Notification), 2);

  // The registered handler is the one that does nothing.
  ASSERT_TRUE(push().opened);
  // Any client call made by the handler would show up in the comparison at the end.
  push().opened("{\"notification\":{}}");

  // Hiding and showing the object again does not register a second time.
  handler->object().setActive(false);
  handler->object().setActive(true);
  for (int i = 0; i < 10; ++i) engine.frame(1.0f / 60);
  EXPECT_EQ(push().calls, expected);
}

TEST_F(PushFixture, DesktopClientWritesTheCallsToTheLogAndRegistersNothing) {
  // Replaces the recorder before the first frame, so this test reads the engine's log instead of
  // push().
  engine.services().setPush(std::make_unique<backends::desktop::LogPushClient>());
  open("0f5e-app");
  engine.frame(1.0f / 60);
  auto& lines = engine.log().lines();
  auto index = [&](const std::string& part) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return int(i);
    // A missing line gives -1, which the chain below catches: with level at 0 or more, an init of
    // -1 fails level < init.
    return -1;
  };
  int level = index("log level verbose, on-screen alerts none");
  int init = index("init with app id 0f5e-app");
  int settings = index("AutoPrompt=false InAppLaunchURL=false");
  int done = index("nothing is registered");
  int display = index("system notification");
  EXPECT_GE(level, 0);
  EXPECT_LT(level, init);
  EXPECT_LT(init, settings);
  EXPECT_LT(settings, done);
  EXPECT_LT(done, display);
}

TEST(PushMessageListener, LogsTheEventsButNeverTheToken) {
  Runtime engine;
  PushMessageListener* listener = nullptr;
  engine.registerScene("Game", [&](Scene& s) { listener = &s.addRoot("Messages").add<PushMessageListener>(); });
  engine.openScene("Game");
  engine.frame(1.0f / 60);
  EXPECT_TRUE(engine.log().lines().empty()) << "its start does nothing";

  listener->OnTokenReceived("messaging", "dGhpcy1kZXZpY2UtdG9rZW4");
  listener->OnMessageReceived("messaging", {"1234567890"});
  // Compares the whole log, so a token printed after the colon or on a line of its own fails.
  EXPECT_EQ(engine.log().lines(),
            (std::vector<std::string>{"Received Registration Token: ", "Received a new message from: 1234567890"}));
}

}  // namespace
