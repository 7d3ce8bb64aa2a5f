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

class SdlUrlOpener : public engine::UrlOpener {
 public:
  void open(const std::string& url) override;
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
