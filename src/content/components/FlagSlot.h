#pragma once
// A leaderboard row's flag: until a picture comes, the image draws as a
// faint slot in its own colour, not as a white card; with a picture, in
// the picture's own colours.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace content {

class FlagSlot : public engine::Component {
 public:
  POPIT_COMPONENT(FlagSlot)
  void update() override;

  engine::Vec4 emptyColor{0.47f, 0.40f, 0.58f, 0.12f};
};

}  // namespace content
