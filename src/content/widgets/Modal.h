#pragma once
// A full-screen dimmed panel with a centred card, hidden until shown.
#include <string>

#include "engine/core/Object.h"

namespace content {

struct Modal {
  engine::Object* panel;  // what shows and hides
  engine::Object* card;   // what the content goes on
};

Modal modal(engine::Object& parent, const std::string& name, engine::Vec2 cardSize);

}  // namespace content
