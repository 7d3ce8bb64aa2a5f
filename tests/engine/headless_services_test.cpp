// The device services every run starts with: no device behind them, so
// nothing leaves the process and the log says what would have.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/IntentBridge.h"
#include "engine/device/Services.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;

TEST(HeadlessServices, AnAddressIsOnlyLogged) {
  Runtime engine;
  engine.services().urls().open("https://store.example/store/apps/details?id=com.maker.popit&hl=en");
  // A single line is expected, and it must carry the whole address, query part included.
  auto lines = engine.log().takeNew();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("https://store.example/store/apps/details?id=com.maker.popit&hl=en"), std::string::npos);
}

TEST(HeadlessServices, EveryPickIsCancelledInTheNextFrameNotInTheCall) {
  Runtime engine;
  MediaPicker& picker = engine.services().picker();
  // Nothing stands in the way of a pick, and there is no settings page to send the player to.
  EXPECT_EQ(picker.checkReadPermission(), MediaPicker::Permission::Granted);
  EXPECT_FALSE(picker.canOpenSettings());

  std::vector<std::string> answered;  // "kind:path", "-" for no path
  auto note = [&](const char* kind) {
    // The returned callback runs after note has returned, so it copies kind. It holds answered by
    // reference, which must therefore still exist when the frame delivers the answer.
    return [&answered, kind](std::optional<std::string> path) {
      answered.push_back(std::string(kind) + ":" + path.value_or("-"));
    };
  };
  picker.pickImage(note("image"), "Select Image", "image/*");
  picker.pickAudio(note("audio"), "Select Sound", "sound/*");
  EXPECT_TRUE(answered.empty()) << "a picker answers later, never inside the call";
  // The cancellation is logged inside the call, although the callback has to wait for the frame.
  EXPECT_TRUE(engine.log().contains("\"Select Image\" is cancelled"));
  EXPECT_TRUE(engine.log().contains("\"Select Sound\" is cancelled"));

  engine.frame(kDt);
  // Answers arrive in the order of the requests, each with an empty path that note writes as "-".
  EXPECT_EQ(answered, (std::vector<std::string>{"image:-", "audio:-"}));
  engine.frame(kDt);
  EXPECT_EQ(answered.size(), 2u) << "each pick is answered once";
}

TEST(HeadlessServices, APickStartedByAnAnswerWaitsForTheFrameAfter) {
  Runtime engine;
  MediaPicker& picker = engine.services().picker();
  int answers = 0;
  picker.pickImage(
      [&](std::optional<std::string>) {
        ++answers;
        // This pick is requested while the frame is handing out answers. If the frame went on
        // until no request was left, answers would already be 2 after the first frame.
        picker.pickImage([&](std::optional<std::string>) { ++answers; }, "Select Image", "image/*");
      },
      "Select Image", "image/*");
  engine.frame(kDt);
  EXPECT_EQ(answers, 1);
  engine.frame(kDt);
  EXPECT_EQ(answers, 2);
}

TEST(HeadlessServices, ASharedIntentIsBuiltAndGoesNowhere) {
  Runtime engine;
  AndroidBridge& bridge = engine.services().bridge();
  auto intentClass = bridge.findClass(IntentBridge::kIntentClass);
  ASSERT_TRUE(intentClass) << "building an intent needs no device";
  auto intent = intentClass->newObject();
  // Methods and static fields are looked up by name, with the arguments passed as a list, so a
  // misspelt name is not caught by the compiler.
  intent->call("setAction", {intentClass->getStatic("ACTION_SEND")});
  intent->call("setType", {std::string("text/plain")});
  auto chooser = intentClass->callStatic("createChooser", {intent, std::string("Share Via")});
  auto activity = bridge.currentActivity();
  ASSERT_TRUE(activity);
  // Drops whatever was logged while the intent was built, so the count of one below covers
  // startActivity alone.
  engine.log().takeNew();
  activity->call("startActivity", {chooser});
  auto lines = engine.log().takeNew();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no share sheet"), std::string::npos);
}

}  // namespace
