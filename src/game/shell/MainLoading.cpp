#include "game/shell/MainLoading.h"

#include "engine/core/Engine.h"

namespace game {

void MainLoading::onEnable() { startRoutine(StartGame()); }

engine::Routine MainLoading::StartGame() {
  // Game time: a paused first scene holds the load back.
  co_await engine::Seconds(kWaitSeconds);
  engine().loadScene(kGameScene);
}

}  // namespace game
