#pragma once
// The five part-reference components of one toy, bundled by whoever paints it.
#include "platform/Object.h"
#include "platform/Ref.h"
#include "toy/BodyGetter.h"
#include "toy/BubbleAndPressedBackGetter.h"
#include "toy/BubbleAndPressedFrontGetter.h"
#include "toy/RingBackGetter.h"
#include "toy/RingFrontGetter.h"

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
