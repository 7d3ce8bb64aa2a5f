#pragma once
// The play screen ("Canvas/Gameplay"): background, the toy's area, the top
// bar (home, sound), the pop counter, the spin button, adventure's level
// and clock, and the panels that lie inside it (the two exit
// confirmations and the game-over summary), so going home hides them.
#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace game {
class AdventureGameHandler;
class HapticHandler;
class PopsGameHandler;
class UIHandler;
}  // namespace game

namespace content {

// What the rest of the scene reaches for (the back key).
struct PlayScreen {
  engine::Object* gameplay = nullptr;
  engine::Object* stopRelaxing = nullptr;
  engine::Object* stopAdventure = nullptr;
  engine::Object* gameOver = nullptr;
  engine::Button* home = nullptr;
};

PlayScreen buildGameplay(engine::Object& canvas, game::UIHandler& ui, game::PopsGameHandler& pops,
                         game::AdventureGameHandler& adv);
// The buzz switch beside the sound button of a top bar.
engine::Object& buildHapticSwitch(engine::Object& topBar, game::HapticHandler& haptics);

}  // namespace content
