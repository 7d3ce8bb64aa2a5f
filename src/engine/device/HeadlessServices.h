#pragma once
// The device services of a run with no device (headless runs, scripts,
// tests): nothing leaves the process, and what would have reached the
// device is written to the log. The desktop app swaps in its own
// (src/backends/desktop); tests that check what the game asked install
// recording ones (tests/support/RecordingServices.h).

#include <optional>
#include <string>
#include <vector>

#include "engine/device/Services.h"

namespace engine {

// Logs the address; there is no browser or store app to hand it to.
class HeadlessUrlOpener : public UrlOpener {
 public:
  void open(const std::string& url) override;
};

// No gallery and no files of a device to pick from: nothing stands in the
// way of a pick (the permission is granted), and every pick ends as a
// cancel, answered with no path on the main thread in the next poll,
// unless a script named the file the player picks (answerNext).
class HeadlessPicker : public MediaPicker {
 public:
  // The next pick to open answers with `path`, as if the player had chosen
  // that file; files named one after another answer the picks in that order.
  void answerNext(std::string path);
  Permission checkReadPermission() override { return Permission::Granted; }
  void requestReadPermission() override {}
  bool canOpenSettings() override { return false; }
  void openSettings() override {}
  void pickImage(Callback callback, const std::string& title, const std::string& type) override;
  void pickAudio(Callback callback, const std::string& title, const std::string& type) override;
  void poll() override;

 private:
  void answerLater(Callback callback, const std::string& title);
  std::vector<Callback> waiting_;
  std::vector<std::string> named_;                   // the files named for the next picks, first first
  std::vector<std::optional<std::string>> answers_;  // one for each waiting pick
};

// No push service to register with, and no notification will ever be
// opened, so every call is a no-op.
class HeadlessPush : public PushClient {
 public:
  void setLogLevel(LogLevel, LogLevel) override {}
  void startInit(const std::string&) override {}
  void handleNotificationOpened(OpenedHandler) override {}
  void settings(const std::map<std::string, bool>&) override {}
  void endInit() override {}
  void setInFocusDisplaying(Display) override {}
};

// No motor: the first pulse is logged (a pop buzzes on every pop, so one
// line says it for the run) and every one is counted.
class HeadlessHaptics : public Haptics {
 public:
  bool available() override { return false; }
  void pulse(float strength, float seconds) override;
  int pulses = 0;
};

}  // namespace engine
