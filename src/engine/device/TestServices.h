#pragma once
// Scriptable device services for tests: they record what the game asks
// and answer what the test tells them to.
#include <deque>

#include "engine/device/IntentBridge.h"
#include "engine/device/Services.h"

namespace engine {

class RecordingUrlOpener : public UrlOpener {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

class ScriptedPicker : public MediaPicker {
 public:
  Permission permission = Permission::Granted;
  bool settingsAvailable = true;
  // What the next pick answers: a path, or nothing for a cancel. With no
  // answer queued, the pick waits until answer() is called.
  std::deque<std::optional<std::string>> answers;
  // Set when asking turns the permission to granted, as a player tapping "allow".
  bool grantWhenAsked = true;

  struct Call {
    std::string kind;  // "image" or "audio"
    std::string title;
    std::string type;
  };
  std::vector<Call> picks;
  int permissionRequests = 0;
  int settingsOpened = 0;

  Permission checkReadPermission() override { return permission; }
  void requestReadPermission() override {
    ++permissionRequests;
    if (grantWhenAsked) permission = Permission::Granted;
  }
  bool canOpenSettings() override { return settingsAvailable; }
  void openSettings() override { ++settingsOpened; }
  void pickImage(Callback cb, const std::string& title, const std::string& type) override {
    picks.push_back({"image", title, type});
    waiting_.push_back(std::move(cb));
  }
  void pickAudio(Callback cb, const std::string& title, const std::string& type) override {
    picks.push_back({"audio", title, type});
    waiting_.push_back(std::move(cb));
  }
  // Answers queued picks on the main thread, as the real picker does.
  void poll() override {
    while (!waiting_.empty() && !answers.empty()) {
      auto cb = std::move(waiting_.front());
      waiting_.pop_front();
      auto a = answers.front();
      answers.pop_front();
      cb(a);
    }
  }
  bool pending() const { return !waiting_.empty(); }

 private:
  std::deque<Callback> waiting_;
};

// The bridge's intents, recorded and sent nowhere.
using RecordingBridge = IntentBridge;

class RecordingPush : public PushClient {
 public:
  std::vector<std::string> calls;
  OpenedHandler opened;
  void setLogLevel(LogLevel log, LogLevel visual) override;
  void startInit(const std::string& appId) override { calls.push_back("startInit " + appId); }
  void handleNotificationOpened(OpenedHandler h) override {
    opened = std::move(h);
    calls.push_back("handleNotificationOpened");
  }
  void settings(const std::map<std::string, bool>& values) override;
  void endInit() override { calls.push_back("endInit"); }
  void setInFocusDisplaying(Display d) override;
};

}  // namespace engine
