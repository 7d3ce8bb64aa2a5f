#pragma once
// A second push-messaging component. Its handlers are connected to no
// messaging service; they only write to the log.
#include <string>

#include "engine/core/Component.h"

namespace game {

class PushMessageListener : public engine::Component {
 public:
  POPIT_COMPONENT(PushMessageListener)
  void start() override {}

  // The token itself stays out of the log: it addresses this device.
  void OnTokenReceived(const std::string& sender, const std::string& token);
  // What the messaging service says of a received message.
  struct MessageReceived {
    std::string From;  // who sent it
  };
  void OnMessageReceived(const std::string& sender, const MessageReceived& e);
};

}  // namespace game
