#include "content/components/AdventureClockLook.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Translate.h"
#include "game/play/AdventureGameHandler.h"
#include "game/shell/SoundHandler.h"

namespace content {

void AdventureClockLook::update() {
  auto* adv = game::AdventureGameHandler::Instance.get();
  if (!adv) return;
  if (auto* t = timer.get()) t->color = adv->runningTime < kHurrySeconds ? hurry : calm;

  // A level number above the last one seen is a level won; a game that
  // starts again at 1 is not.
  if (adv->LevelNumber > shownLevel_ && shownLevel_ >= 1) startMoment(adv->LevelNumber);
  shownLevel_ = adv->LevelNumber;

  auto* b = banner.get();
  if (!b || momentLeft_ <= 0.0f) return;
  momentLeft_ -= engine().time().deltaTime;
  engine().keepAwake();
  if (momentLeft_ <= 0.0f || !adv->isTimerStart) {
    momentLeft_ = 0.0f;
    b->object().setActive(false);
    return;
  }
  // Grows quickly, then fades while it settles.
  const float t = 1.0f - momentLeft_ / kMomentSeconds;
  b->fontSize = bannerSize * (0.6f + 0.4f * std::min(1.0f, t / 0.35f));
  b->color.a = t < 0.6f ? 1.0f : std::max(0.0f, (1.0f - t) / 0.4f);
}

// Leaving the adventure ends a moment still showing.
void AdventureClockLook::onDisable() {
  momentLeft_ = 0.0f;
  if (auto* b = banner.get()) b->object().setActive(false);
}

void AdventureClockLook::startMoment(int level) {
  momentLeft_ = kMomentSeconds;
  if (auto* b = banner.get()) {
    b->text = engine::tr("Level %d", level);
    b->fontSize = bannerSize * 0.6f;
    b->color.a = 1.0f;
    b->object().setActive(true);
  }
  auto* sound = game::SoundHandler::Instance.get();
  if (auto* jingles = sound ? sound->CreatedSuccessSource.get() : nullptr; jingles && chime)
    jingles->playOneShot(chime);
}

}  // namespace content
