#pragma once
// "Last bubble loses" on a canvas of its own ("LastBubble"), hidden with
// everything on it until the menu opens it, so that a frame of any other
// screen does not lay it out: the choice of opponent ("LastBubble/Setup"),
// and the game's screen ("LastBubble/Screen") with the toy, whose turn it is
// on a banner in that player's colour, a hint, the Done button, and its
// panels (rules, leaving, the result).
#include <vector>

#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace game {
class LastBubbleGameHandler;
}

namespace content {

// What the back key reaches for.
struct LastBubbleScreen {
  engine::Object* root = nullptr;
  engine::Object* screen = nullptr;
  engine::Object* setup = nullptr;
  engine::Object* rules = nullptr;
  engine::Object* leave = nullptr;
  engine::Object* result = nullptr;
};

// Fills the controller with the toys (each bubble's colour row is its row
// in the game) and the screen's parts.
LastBubbleScreen buildLastBubble(engine::Scene& scene, game::LastBubbleGameHandler& game,
                                 const std::vector<ToyShape>& shapes);

}  // namespace content
