// SDL's device services in a real window under Xvfb: the share button's
// text reaches the display's clipboard, read back through SDL; with no
// window there is no clipboard, and the player is told so.
#include <gtest/gtest.h>

#include <SDL.h>

#include "backends/sdl/SdlServices.h"
#include "backends/sdl/WindowDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "game/services/CorvanMonetization.h"
#include "game/shell/GameSettings.h"

using namespace engine;
namespace sdl = backends::sdl;

namespace {

// A scene with the monetization object the share button calls, and the
// settings its text is made of.
void shareFromTheGame(Engine& engine) {
  auto& store = game::settings(engine).store;
  store.details_url = "https://store.example/store/apps/details?id=";
  store.android_package_name = "com.maker.popit";
  store.title = "Pop it with me";
  store.description = "The calmest toy on your phone \xe2\x9c\xa8";
  engine.registerScene("Game", [](Scene& s) {
    auto& canvas = s.addRoot("Canvas");
    canvas.add<RectTransform>();
    canvas.add<Canvas>();
    s.addRoot("Monetization").add<game::CorvanMonetization>();
  });
  engine.openScene("Game");
  sdl::installSdlServices(engine);
  game::CorvanMonetization::instance->OnAndroidTextSharingClick();
  engine.frame(1.0f / 60);
}

std::string toastText(Engine& engine) {
  Object* text = engine.find("Canvas/Toast/Text");
  return text ? text->get<Text>()->text : "(no toast)";
}

TEST(SdlServices, ShareButtonPutsSubjectAndTextOnTheClipboard) {
  Runtime engine;
  sdl::WindowOptions options;
  options.hidden = true;
  auto driver = sdl::WindowDriver::open(engine, options);
  ASSERT_TRUE(driver) << driver.error();
  shareFromTheGame(engine);

  ASSERT_TRUE(SDL_HasClipboardText());
  char* clip = SDL_GetClipboardText();
  std::string got = clip ? clip : "";
  SDL_free(clip);
  EXPECT_EQ(got,
            "Pop it with me\nhttps://store.example/store/apps/details?id=com.maker.popit&hl=en\n"
            "The calmest toy on your phone \xe2\x9c\xa8");
  EXPECT_EQ(toastText(engine), "Copied to the clipboard: Pop it with me");
}

TEST(SdlServices, WithNoWindowTheShareSaysTheClipboardIsMissing) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  Runtime engine;
  shareFromTheGame(engine);
  EXPECT_EQ(toastText(engine), "Sharing: the clipboard is not available");
  EXPECT_TRUE(engine.log().contains("Sharing: the clipboard cannot be set: "));
}

TEST(SdlServices, OnlyWebAddressesAreOpened) {
  Runtime engine;
  // A screen for the toasts.
  engine.registerScene("Blank", [](Scene& s) {
    auto& canvas = s.addRoot("Canvas");
    canvas.add<RectTransform>();
    canvas.add<Canvas>();
  });
  engine.openScene("Blank");
  engine.frame(1.0f / 60);
  sdl::SdlUrlOpener opener(&engine);
  for (const char* refused : {"file:///etc/passwd", "--help", "javascript:alert(1)", "HTTPS-no://x", ""}) {
    opener.open(refused);
    EXPECT_TRUE(engine.log().contains(std::string("Not opening \"") + refused + "\"")) << refused;
    // The player, who sees no log, is told too.
    EXPECT_EQ(toastText(engine), "Not opened: only web addresses are opened") << refused;
  }
}

}  // namespace
