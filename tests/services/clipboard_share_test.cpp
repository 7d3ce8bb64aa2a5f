// Sharing on the desktop, end to end: the share button's intent reaches the
// real clipboard of a private X display, and a toast says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "backends/desktop/DesktopServices.h"
#include "backends/desktop/Process.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "game/services/CorvanMonetization.h"

using namespace game;

using namespace engine;

namespace {

// An X server of its own for one test, with DISPLAY pointing at it.
class PrivateDisplay {
 public:
  // Each try draws a display number from 200 to 899 and passes over one whose socket already
  // exists, up to 20 tries in all. ready_ turns true only once a server's socket has appeared;
  // without Xvfb, or if it cannot be started, it stays false and the test skips itself.
  PrivateDisplay() {
    if (!backends::desktop::programExists("Xvfb")) return;
    std::random_device rd;
    for (int tries = 0; tries < 20 && !ready_; ++tries) {
      int n = 200 + int(rd() % 700);
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket)) continue;
      server_ = std::make_unique<backends::desktop::Process>();
      std::string name = ":" + std::to_string(n);
      if (!server_->start({"Xvfb", name, "-nolisten", "tcp", "-screen", "0", "320x240x24"})) return;
      // A started process is not yet a server that takes clients, so its socket is polled 100
      // times at 50 ms, about 5 seconds, before the next number is tried.
      for (int i = 0; i < 100 && !ready_; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ready_ = std::filesystem::exists(socket);
      }
      if (ready_) {
        // The old value is kept only when DISPLAY is really changed. If there was none, saved_
        // stays empty, which the destructor takes as the sign to unset the variable.
        if (const char* old = std::getenv("DISPLAY")) saved_ = old;
        setenv("DISPLAY", name.c_str(), 1);
      }
    }
  }
  ~PrivateDisplay() {
    if (ready_) {
      if (saved_.empty())
        unsetenv("DISPLAY");
      else
        setenv("DISPLAY", saved_.c_str(), 1);
    }
  }
  bool ready() const { return ready_; }

 private:
  std::unique_ptr<backends::desktop::Process> server_;
  bool ready_ = false;
  std::string saved_;
};

// What the clipboard of the current display holds; waits for a server to own it.
std::string readClipboard() {
  // Another program may become the clipboard's owner a moment after the click, so a failing xclip
  // is asked again, up to 40 times with 50 ms between. If xclip cannot be started at all, the
  // answer is empty at once.
  for (int i = 0; i < 40; ++i) {
    backends::desktop::Process reader;
    if (!reader.start({"xclip", "-o", "-selection", "clipboard"}, {.captureOutput = true})) return {};
    auto code = reader.wait(std::chrono::seconds(2));
    if (code && *code == 0) return reader.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

TEST(ClipboardShare, ShareButtonPutsSubjectAndTextOnTheClipboard) {
  if (!backends::desktop::programExists("xclip")) GTEST_SKIP() << "xclip is not installed";
  PrivateDisplay display;
  if (!display.ready()) GTEST_SKIP() << "no Xvfb to give the clipboard a display";

  // The display is declared before the engine, so at the end of the test the engine is destroyed
  // first, while DISPLAY still names the private server.
  Engine engine;
  backends::desktop::installDesktopServices(engine);
  auto& store = engine.settings().store;
  store.details_url = "https://store.example/store/apps/details?id=";
  store.android_package_name = "com.maker.popit";
  store.title = "Pop it with me";
  store.description = "The calmest toy on your phone.";
  engine.registerScene("Game", [](Scene& s) {
    auto& canvas = s.addRoot("Canvas");
    canvas.add<Canvas>();
    s.addRoot("Monetization").add<CorvanMonetization>();
  });
  engine.openScene("Game");
  // No frame has run yet, so opening the scene must already have set instance.
  CorvanMonetization::instance->OnAndroidTextSharingClick();
  engine.frame(1.0f / 60);

  // The middle line is details_url, then the package name, then "&hl=en", which none of the
  // settings above contains.
  EXPECT_EQ(readClipboard(),
            "Pop it with me\nhttps://store.example/store/apps/details?id=com.maker.popit&hl=en\n"
            "The calmest toy on your phone.");
  Object* toast = engine.find("Canvas/Toast");
  ASSERT_NE(toast, nullptr);
  ASSERT_NE(toast->find("Text"), nullptr);
  EXPECT_EQ(toast->find("Text")->get<Text>()->text, "Copied to the clipboard: Pop it with me");
}

}  // namespace
