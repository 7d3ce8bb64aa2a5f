#pragma once
// A maintenance component, on no screen of the game: clears every key of the
// preference store when it is enabled.
#include "engine/core/Component.h"

namespace game {

class DeleteAllPrefs : public engine::Component {
 public:
  POPIT_COMPONENT(DeleteAllPrefs)
  void onEnable() override;
};

}  // namespace game
