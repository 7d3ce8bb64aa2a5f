#pragma once
// Device services the game reaches through the platform: each is an
// interface with a desktop implementation and a scriptable one for tests.
#include <string>

namespace engine {

class Services {
 public:
  // The running app's package identifier.
  std::string appIdentifier = "com.popit.fidget";
};

}  // namespace engine
