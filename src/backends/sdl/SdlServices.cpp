/*
 * Gives the engine two services through SDL: opening web addresses and sharing text by the
 * clipboard. installSdlServices() hands both over to the engine's services, and each keeps hold of
 * the engine to show toasts, so the engine must outlive them. Neither returns a result to its
 * caller; a failure is written to the log.
 */
#include "backends/sdl/SdlServices.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace backends::sdl {

using engine::debugLog;

void SdlUrlOpener::open(const std::string& url) {
  // Only web addresses go to the system's handler: anything else could name a local file or program.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    debugLog("Not opening \"" + url + "\": only http and https addresses are opened");
    if (engine_) engine::showToast(*engine_, "Not opened: only web addresses are opened");
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    // Copied at once, since a later SDL call may replace the message.
    const std::string why = SDL_GetError();
    debugLog("Cannot open " + url + ": " + why);
    if (engine_) engine::showToast(*engine_, "Could not open " + url + " (" + why + ")", 4.0f);
  }
}

ClipboardBridge::ClipboardBridge(engine::Engine& engine) {
  onStartActivity = [&engine](const engine::Intent& intent) {
    // An intent that carries another is judged by the one inside.
    const engine::Intent* offered = intent.target ? intent.target.get() : &intent;
    if (offered->action != kActionSend || offered->type != "text/plain") {
      debugLog("Sharing: this desktop can only share plain text");
      return;
    }
    auto get = [&](const char* key) {
      auto it = offered->extras.find(key);
      return it == offered->extras.end() ? std::string() : it->second;
    };
    std::string subject = get(kExtraSubject), text = get(kExtraText);
    // Subject "Score" and text "42 pops" give two lines; with no subject the text stands alone,
    // without an empty first line.
    std::string clip = subject.empty() ? text : subject + "\n" + text;
    if (SDL_SetClipboardText(clip.c_str()) == 0) {
      engine::showToast(engine, "Copied to the clipboard: " + (subject.empty() ? std::string("share text") : subject));
    } else {
      debugLog(std::string("Sharing: the clipboard cannot be set: ") + SDL_GetError());
      engine::showToast(engine, "Sharing: the clipboard is not available");
    }
  };
}

void installSdlServices(engine::Engine& engine) {
  auto& s = engine.services();
  s.setUrls(std::make_unique<SdlUrlOpener>(&engine));
  s.setBridge(std::make_unique<ClipboardBridge>(engine));
}

}  // namespace backends::sdl
