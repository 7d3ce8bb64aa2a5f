#pragma once
// Registers the device with the push-notification service when it first
// starts. The game sends nothing and acts on no opened notification.
#include <string>

#include "engine/core/Component.h"

namespace game {

class PushServiceHandler : public engine::Component {
 public:
  POPIT_COMPONENT(PushServiceHandler)
  void inspect(engine::Inspector& out) const override;
  void start() override;

  // The client calls it when the player opens a notification.
  static void HandleNotificationOpened(const std::string& result);

  // The game's application id at the push service; the scene fills it in
  // from the settings file's [push] section.
  std::string Push_App_Id;
};

}  // namespace game
