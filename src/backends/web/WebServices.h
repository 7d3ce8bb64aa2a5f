#pragma once
// The browser's device services: addresses in a new tab, the file chooser
// as the media picker (the camera roll and audio files on a phone), sharing
// through the system's share sheet with the clipboard as fallback, and a
// push client that only logs (a page registers with no push service here),
// and the phone's vibration.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/device/IntentBridge.h"
#include "engine/device/Services.h"

namespace engine {
class Engine;
}

namespace backends::web {

// Says on the screen when the browser would not open the tab.
class TabUrlOpener : public engine::UrlOpener {
 public:
  explicit TabUrlOpener(engine::Engine& engine) : engine_(engine) {}
  // The page's own notices.html, beside index.html.
  std::string noticesAddress() const override;
  void open(const std::string& url) override;

 private:
  engine::Engine& engine_;
};

// navigator.vibrate, where the browser has it on a touch screen.
class VibrationHaptics : public engine::Haptics {
 public:
  bool available() override;
  void pulse(float strength, float seconds) override;

 private:
  int known_ = -1;  // asked once
};

// The page's file chooser; the permission is the browser's, always granted.
class ChooserPicker : public engine::MediaPicker {
 public:
  Permission checkReadPermission() override { return Permission::Granted; }
  void requestReadPermission() override {}
  bool canOpenSettings() override { return false; }
  void openSettings() override {}
  void pickImage(Callback cb, const std::string& title, const std::string& type) override;
  void pickAudio(Callback cb, const std::string& title, const std::string& type) override;
  void poll() override;

 private:
  void choose(Callback cb, const char* accept);
  Callback waiting_;
  std::optional<std::optional<std::string>> answer_;  // kept for the next poll
};

// Shares a text/plain intent through the page and says on the screen where
// it went. A page is not an app in a store: the store link a shared text
// begins with gives way to the page's own address, which is what a friend
// can open.
class PageShareBridge : public engine::IntentBridge {
 public:
  explicit PageShareBridge(engine::Engine& engine);
};

class LogPushClient : public engine::PushClient {
 public:
  void setLogLevel(LogLevel log, LogLevel visual) override;
  void startInit(const std::string& appId) override;
  void handleNotificationOpened(OpenedHandler handler) override;
  void settings(const std::map<std::string, bool>& values) override;
  void endInit() override;
  void setInFocusDisplaying(Display display) override;

 private:
  OpenedHandler opened_;
};

// Puts the page's services in place of the headless ones. `languageCame`
// runs after each of a language's files came or failed to (the frames,
// resting, draw its screens again).
void installWebServices(engine::Engine& engine, std::function<void()> languageCame);

}  // namespace backends::web
