#pragma once
// Device services for tests: they record what the game asks and answer
// what the test tells them to. A test installs the ones it reads through
// the install functions below, before the scene that uses them starts.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/device/IntentBridge.h"
#include "engine/device/Services.h"

namespace testing_support {

class RecordingUrlOpener : public engine::UrlOpener {
 public:
  void open(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

class ScriptedPicker : public engine::MediaPicker {
 public:
  Permission permission = Permission::Granted;
  bool settingsAvailable = true;
  // What the next pick answers: a path, or nothing for a cancel. With no
  // answer queued, the pick waits until one is.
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

class RecordingPush : public engine::PushClient {
 public:
  std::vector<std::string> calls;
  OpenedHandler opened;
  void setLogLevel(LogLevel log, LogLevel visual) override {
    calls.push_back("setLogLevel " + std::to_string(int(log)) + " " + std::to_string(int(visual)));
  }
  void startInit(const std::string& appId) override { calls.push_back("startInit " + appId); }
  void handleNotificationOpened(OpenedHandler h) override {
    opened = std::move(h);
    calls.push_back("handleNotificationOpened");
  }
  void settings(const std::map<std::string, bool>& values) override {
    std::string s = "settings";
    for (auto& [k, v] : values) s += " " + k + "=" + (v ? "true" : "false");
    calls.push_back(s);
  }
  void endInit() override { calls.push_back("endInit"); }
  void setInFocusDisplaying(Display d) override { calls.push_back("setInFocusDisplaying " + std::to_string(int(d))); }
};

// A motor that keeps every pulse it is given.
class RecordingHaptics : public engine::Haptics {
 public:
  struct Pulse {
    float strength;
    float seconds;
    long long frame;  // the engine's frame count when it came
  };
  bool motor = true;
  std::vector<Pulse> pulses;
  bool available() override { return motor; }
  void pulse(float strength, float seconds) override;
};

// Each puts a fresh double in place and hands it back; the services own it.
inline RecordingUrlOpener& installRecordingUrls(engine::Services& services) {
  auto p = std::make_unique<RecordingUrlOpener>();
  auto& r = *p;
  services.setUrls(std::move(p));
  return r;
}

inline ScriptedPicker& installScriptedPicker(engine::Services& services) {
  auto p = std::make_unique<ScriptedPicker>();
  auto& r = *p;
  services.setPicker(std::move(p));
  return r;
}

inline RecordingHaptics& installRecordingHaptics(engine::Services& services) {
  auto p = std::make_unique<RecordingHaptics>();
  auto& r = *p;
  services.setHaptics(std::move(p));
  return r;
}

inline void RecordingHaptics::pulse(float strength, float seconds) {
  if (!motor) return;
  long long frame = engine::Engine::hasCurrent() ? engine::Engine::current().time().frameCount : -1;
  pulses.push_back({strength, seconds, frame});
}

inline RecordingPush& installRecordingPush(engine::Services& services) {
  auto p = std::make_unique<RecordingPush>();
  auto& r = *p;
  services.setPush(std::move(p));
  return r;
}

// The headless bridge already keeps every call and started intent; a fresh
// one makes the test independent of whatever bridge was installed before.
inline engine::IntentBridge& installIntentBridge(engine::Services& services) {
  auto p = std::make_unique<engine::IntentBridge>();
  auto& r = *p;
  services.setBridge(std::move(p));
  return r;
}

}  // namespace testing_support
