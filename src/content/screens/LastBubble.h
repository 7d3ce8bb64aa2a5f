#pragma once
// The "last bubble loses" screen ("Canvas/LastBubble"): the toy, whose turn
// it is on a banner in that player's colour, a hint, the Done button, and
// the panels of the game: the choice of opponent (shown from the menu),
// the rules, leaving, and the result.
#include <vector>

#include "content/art/Toys.h"
#include "engine/core/Object.h"

namespace game {
class LastBubbleGameHandler;
}

namespace content {

// What the back key reaches for.
struct LastBubbleScreen {
  engine::Object* screen = nullptr;
  engine::Object* setup = nullptr;
  engine::Object* rules = nullptr;
  engine::Object* leave = nullptr;
  engine::Object* result = nullptr;
};

// Fills the controller with the toys (each bubble's colour row is its row
// in the game) and the screen's parts.
LastBubbleScreen buildLastBubble(engine::Object& canvas, game::LastBubbleGameHandler& game,
                                 const std::vector<ToyShape>& shapes);

}  // namespace content
