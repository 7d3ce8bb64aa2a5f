#pragma once
// The desktop's device services: the system's file dialog for picking
// media and a push client that only writes to the log (a desktop game has
// no push service). Addresses and the clipboard come from the SDL back end
// (backends/sdl/SdlServices.h).
#include <memory>

#include "backends/desktop/PortalChooser.h"
#include "backends/desktop/Process.h"
#include "engine/device/Services.h"

namespace engine {
class Engine;
}

namespace backends::desktop {

// Pictures and audio files through the desktop portal's file chooser where a
// portal runs, else through zenity's file dialog; answered on the main
// thread. On the desktop the read permission is always granted.
class DialogPicker : public engine::MediaPicker {
 public:
  // `portalBus`: the D-Bus address of the portal ("" = ask none, zenity only).
  explicit DialogPicker(std::string program = "zenity", std::string portalBus = PortalChooser::sessionBusAddress())
      : program_(std::move(program)), portal_(std::move(portalBus)) {}
  Permission checkReadPermission() override { return Permission::Granted; }
  void requestReadPermission() override {}
  bool canOpenSettings() override { return false; }
  void openSettings() override {}
  void pickImage(Callback cb, const std::string& title, const std::string& type) override;
  void pickAudio(Callback cb, const std::string& title, const std::string& type) override;
  void poll() override;
  // The dialog's command line for a pick, for tests.
  std::vector<std::string> commandFor(const std::string& title, bool audio) const;

 private:
  void open(Callback cb, const std::string& title, bool audio);
  void openDialog(const std::string& title, bool audio);
  std::string program_;
  PortalChooser portal_;
  std::unique_ptr<Process> child_;
  Callback waiting_;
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
  bool verbose_ = false;
};

// Puts the desktop services in place of the headless ones.
void installDesktopServices(engine::Engine& engine);

}  // namespace backends::desktop
