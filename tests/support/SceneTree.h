#pragma once
// Where an object sits in the scene tree, for tests that sort what was drawn
// or found by the screen it belongs to.
#include "engine/core/Object.h"

namespace testing_support {

// Whether `o` is `ancestor` or lies anywhere beneath it.
inline bool under(const engine::Object* o, const engine::Object& ancestor) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

}  // namespace testing_support
