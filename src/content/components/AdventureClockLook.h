#pragma once
// How the adventure clock looks as it runs: red in the last seconds, and a
// short "Level N" that grows over the toy with a chime when a level is won.
// It only watches the adventure; the clock itself keeps running.
#include <memory>

#include "engine/core/Component.h"
#include "engine/scene/Audio.h"
#include "engine/scene/UI.h"

namespace content {

class AdventureClockLook : public engine::Component {
 public:
  POPIT_COMPONENT(AdventureClockLook)
  void update() override;
  void onDisable() override;

  // The last seconds, in which the clock turns red.
  static constexpr float kHurrySeconds = 5.0f;
  // How long the "Level N" moment lasts, in game seconds.
  static constexpr float kMomentSeconds = 0.8f;

  engine::Ref<engine::Text> timer;
  engine::Ref<engine::Text> banner;  // hidden between moments
  std::shared_ptr<engine::AudioClip> chime;
  engine::Vec4 calm{0, 0, 0, 1};
  engine::Vec4 hurry{0.78f, 0.08f, 0.16f, 1};
  float bannerSize = 150.0f;

 private:
  void startMoment(int level);
  int shownLevel_ = 0;
  float momentLeft_ = 0.0f;
};

}  // namespace content
