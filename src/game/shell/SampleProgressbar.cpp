/*
 * Finds the progress bar on its own object at start and gives it a caption function; without a bar
 * it only logs.
 */
#include "game/shell/SampleProgressbar.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace game {

std::string SampleProgressbar::Caption(int value, int maxValue) {
  return "Exp to next level: " + std::to_string(value) + " / " + std::to_string(maxValue);
}

void SampleProgressbar::start() {
  auto* bar = object().get<engine::ProgressBar>();
  if (!bar) {
    engine::debugLog("SampleProgressbar: no progress bar on " + object().path());
    return;
  }
  // The bar counts whole points of experience.
  bar->captionFunction = [](float value, float maxValue) {
    // Rounds to the nearest whole number where a plain cast would cut: 149.6 of 200 reads 150 /
    // 200.
    return Caption(static_cast<int>(std::lround(value)), static_cast<int>(std::lround(maxValue)));
  };
}

}  // namespace game
