#pragma once
// Lays out the built-in toys' shapes while the loading scene waits, a few
// milliseconds of each frame, so that the frame that builds the game's scene
// does not do it all at once.
#include <cstddef>

#include "engine/core/Component.h"

namespace content {

class ToyPrewarm : public engine::Component {
 public:
  POPIT_COMPONENT(ToyPrewarm)
  void update() override;
  void inspect(engine::Inspector& out) const override;

  // Real time a frame may give to it.
  static constexpr double kBudgetMs = 3.0;
  bool done = false;
  size_t made = 0;  // shapes it laid out
};

}  // namespace content
