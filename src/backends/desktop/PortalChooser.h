#pragma once
// The desktop portal's file chooser (org.freedesktop.portal.FileChooser on
// the session bus): the desktop's own dialog, with no program of ours to
// install. Asked without waiting; the answer comes through poll() on the
// thread that asked.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backends::desktop {

class PortalChooser {
 public:
  // A picked file's path; nothing when the player cancelled.
  using Done = std::function<void(std::optional<std::string> path)>;
  // The portal cannot be asked (no bus, no portal, an error reply): the
  // caller falls back to another dialog. `why` is one line for the log.
  using Unavailable = std::function<void(const std::string& why)>;

  // `busAddress`: the D-Bus address to reach the portal on; "" = none (no
  // portal is asked). sessionBusAddress() gives the desktop's.
  explicit PortalChooser(std::string busAddress);
  ~PortalChooser();
  PortalChooser(const PortalChooser&) = delete;
  PortalChooser& operator=(const PortalChooser&) = delete;

  // Whether a portal owns (or can be started for) its name on the bus; asked
  // once, at the first call.
  bool available();
  // Opens the chooser for one file, offering `label` with the patterns
  // ("*.png") and every file; false when no chooser could be asked.
  bool open(const std::string& title, const std::string& label, const std::vector<std::string>& patterns, Done done,
            Unavailable unavailable);
  bool waiting() const;
  // Delivers the answer once it has come.
  void poll();

  // $DBUS_SESSION_BUS_ADDRESS, else the user's bus in $XDG_RUNTIME_DIR,
  // else "" (no session bus: nothing is started to find one).
  static std::string sessionBusAddress();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace backends::desktop
