#pragma once
// The five part-reference components of one toy, bundled by whoever paints it.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/BubbleAndPressedBackGetter.h"
#include "game/toy/BubbleAndPressedFrontGetter.h"
#include "game/toy/RingBackGetter.h"
#include "game/toy/RingFrontGetter.h"

namespace game {

class GetterClass {
 public:
  engine::Ref<BodyGetter> body_getter;
  engine::Ref<RingFrontGetter> front_ring_getter;
  engine::Ref<RingBackGetter> back_ring_getter;
  engine::Ref<BubbleAndPressedFrontGetter> bubble_front_getter;
  engine::Ref<BubbleAndPressedBackGetter> bubble_back_getter;

  // The five found on one object (the root of a played toy, the first child
  // of a gallery entry); a missing one stays empty.
  static GetterClass From(engine::Object& holder) {
    GetterClass g;
    g.body_getter = engine::refOf(holder.get<BodyGetter>());
    g.front_ring_getter = engine::refOf(holder.get<RingFrontGetter>());
    g.back_ring_getter = engine::refOf(holder.get<RingBackGetter>());
    g.bubble_front_getter = engine::refOf(holder.get<BubbleAndPressedFrontGetter>());
    g.bubble_back_getter = engine::refOf(holder.get<BubbleAndPressedBackGetter>());
    return g;
  }
};

}  // namespace game
