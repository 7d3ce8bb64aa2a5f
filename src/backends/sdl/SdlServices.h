#pragma once
// The device services SDL gives on every system it runs on, phones too:
// web addresses opened by the system's browser (SDL_OpenURL) and shared text
// put on the clipboard (SDL_SetClipboardText). Both need the window open.
// This header names no SDL type.
#include "engine/device/IntentBridge.h"
#include "engine/device/Services.h"

namespace engine {
class Engine;
}

namespace backends::sdl {

// An address it will not or cannot open is said in a toast on `engine`'s
// screen (when given) as well as in the log.
class SdlUrlOpener : public engine::UrlOpener {
 public:
  explicit SdlUrlOpener(engine::Engine* engine = nullptr) : engine_(engine) {}
  void open(const std::string& url) override;

 private:
  engine::Engine* engine_;
};

// Shares a text/plain intent by putting subject and text on the clipboard
// and saying so on the screen.
class ClipboardBridge : public engine::IntentBridge {
 public:
  explicit ClipboardBridge(engine::Engine& engine);
};

// Puts SDL's address opener and clipboard sharing in place.
void installSdlServices(engine::Engine& engine);

}  // namespace backends::sdl
