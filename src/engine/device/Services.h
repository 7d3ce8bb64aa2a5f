#pragma once
// Device services the game reaches through the platform: opening an
// address, the media picker, the bridge to the Android runtime, the
// push-notification client and the vibration motor. Each is an interface with an implementation
// for a run with no device (HeadlessServices.h, IntentBridge.h), the
// default, and one for the desktop (src/backends/desktop).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Engine;

// Opens an address with the device's default handler (store app, browser).
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void open(const std::string& url) = 0;
  // Where the licences and notices of the game and the parts it ships can be
  // read, for the welcome card's link; "" where the platform keeps them
  // elsewhere (a package's copyright file).
  virtual std::string noticesAddress() const { return ""; }
};

// The device's picker for pictures and audio files, with its permission.
class MediaPicker {
 public:
  enum class Permission { Denied, Granted, ShouldAsk };
  // A picked file's path, or nothing when the player cancelled.
  using Callback = std::function<void(std::optional<std::string> path)>;
  virtual ~MediaPicker() = default;
  virtual Permission checkReadPermission() = 0;
  virtual void requestReadPermission() = 0;
  virtual bool canOpenSettings() = 0;
  virtual void openSettings() = 0;
  // Answers later, on the main thread, through the callback.
  virtual void pickImage(Callback callback, const std::string& title, const std::string& type) = 0;
  virtual void pickAudio(Callback callback, const std::string& title, const std::string& type) = 0;
  // Called once a frame on the main thread.
  virtual void poll() {}
};

// The bridge to the Android runtime's classes: classes by name, objects,
// static fields, method calls, and the current activity.
class BridgeObject;
using BridgeValue = std::variant<std::monostate, bool, int, std::string, std::shared_ptr<BridgeObject>>;

class BridgeObject {
 public:
  virtual ~BridgeObject() = default;
  virtual std::string className() const = 0;
  virtual BridgeValue call(const std::string& method, const std::vector<BridgeValue>& args) = 0;
};

class BridgeClass {
 public:
  virtual ~BridgeClass() = default;
  virtual std::shared_ptr<BridgeObject> newObject() = 0;  // the no-argument constructor
  virtual BridgeValue getStatic(const std::string& field) = 0;
  virtual BridgeValue callStatic(const std::string& method, const std::vector<BridgeValue>& args) = 0;
};

class AndroidBridge {
 public:
  virtual ~AndroidBridge() = default;
  // Nothing when the runtime has no such class.
  virtual std::shared_ptr<BridgeClass> findClass(const std::string& name) = 0;
  virtual std::shared_ptr<BridgeObject> currentActivity() = 0;
};

// The push-notification service client.
class PushClient {
 public:
  enum class LogLevel { None, Fatal, Error, Warn, Info, Debug, Verbose };
  enum class Display { None, InAppAlert, Notification };
  using OpenedHandler = std::function<void(const std::string& result)>;
  virtual ~PushClient() = default;
  virtual void setLogLevel(LogLevel log, LogLevel visual) = 0;
  virtual void startInit(const std::string& appId) = 0;
  virtual void handleNotificationOpened(OpenedHandler handler) = 0;
  virtual void settings(const std::map<std::string, bool>& values) = 0;
  virtual void endInit() = 0;
  virtual void setInFocusDisplaying(Display display) = 0;
};

// The device's vibration motor (a phone's, or a game controller's rumble).
class Haptics {
 public:
  virtual ~Haptics() = default;
  // Whether a pulse reaches anything.
  virtual bool available() = 0;
  // One short buzz: strength 0 to 1, length in seconds. Nothing where there is no motor.
  virtual void pulse(float strength, float seconds) = 0;
};

class Services {
 public:
  Services();
  ~Services();

  // The running app's package identifier.
  std::string appIdentifier = "com.popit.fidget";
  // Whether the device asks apps for less motion (the browser's
  // prefers-reduced-motion); the game's own setting starts from it.
  bool prefersReducedMotion = false;
  // The languages the device asks for, most wanted first, as locale or
  // browser tags ("de_DE.UTF-8", "pt-BR"); the game speaks the first it can
  // until the player picks one.
  std::vector<std::string> languageWishes;

  UrlOpener& urls() { return *urls_; }
  MediaPicker& picker() { return *picker_; }
  AndroidBridge& bridge() { return *bridge_; }
  PushClient& push() { return *push_; }
  Haptics& haptics() { return *haptics_; }
  void setUrls(std::unique_ptr<UrlOpener> s) { urls_ = std::move(s); }
  void setPicker(std::unique_ptr<MediaPicker> s) { picker_ = std::move(s); }
  void setBridge(std::unique_ptr<AndroidBridge> s) { bridge_ = std::move(s); }
  void setPush(std::unique_ptr<PushClient> s) { push_ = std::move(s); }
  void setHaptics(std::unique_ptr<Haptics> s) { haptics_ = std::move(s); }

  // Moves the services on, once a frame on the main thread.
  void poll();

 private:
  std::unique_ptr<UrlOpener> urls_;
  std::unique_ptr<MediaPicker> picker_;
  std::unique_ptr<AndroidBridge> bridge_;
  std::unique_ptr<PushClient> push_;
  std::unique_ptr<Haptics> haptics_;
};

// A short message on the screen for a few seconds, over everything else
// (the way phones confirm that a text went to the clipboard).
void showToast(Engine& engine, const std::string& text, float seconds = 2.5f);

}  // namespace engine
