/*
 * Connects the engine's per-frame hooks to the scene modules and fills a new engine with default
 * services. SceneSystems keeps no state: each hook works on the Engine passed to it.
 * installDefaults() runs from Runtime's constructor, so a Runtime has its services set before any
 * other code can use it, and a later setter call puts another in place.
 */
#include "engine/runtime/Runtime.h"

#include <memory>

#include "engine/device/Services.h"
#include "engine/media/AudioFile.h"
#include "engine/media/PictureLoader.h"
#include "engine/net/Web.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/RenderBackend.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "engine/store/Prefs.h"

namespace engine {

namespace {

// The hooks that the core calls through FrameSystems, without knowing the modules behind them.
class SceneSystems : public FrameSystems {
 public:
  // Gives each asynchronous service its turn, which is where an offline web request gets
  // completed.
  void poll(Engine& e) override {
    e.web().poll();
    e.audioFiles().poll();
    e.pictures().poll();
    e.services().poll();
  }
  // Layout runs first so that the pointer is tested against up-to-date rectangles.
  bool uiPointer(Engine& e) override {
    layoutUi(e);
    return processUiPointer(e);
  }
  bool onUi(Engine& e, Vec2 screenPx) override { return uiHitTest(e, screenPx) != nullptr; }
  // Without a main camera there is no ray to cast, so nothing is hit.
  Object* colliderAt(Engine& e, Vec2 screenPx) override {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    BoxCollider* col = raycastColliders(e, cam->screenPointToRay(screenPx, e.screenSize()));
    return col ? &col->object() : nullptr;
  }
  // The local pointer keeps the frame's list alive through the loop. Each animator is checked just
  // before its turn, and the cast relies on the list holding only Animators.
  void animate(Engine& e, float deltaTime) override {
    auto fc = e.frameCache();
    for (auto* a : fc->animators)
      if (fc->live(*a)) static_cast<Animator*>(a)->evaluate(deltaTime);
  }
  // An engine without a renderer skips drawing.
  void draw(Engine& e) override {
    if (RenderBackend* r = e.renderer()) r->draw(e);
  }
};

}  // namespace

void installDefaults(Engine& engine) {
  engine.setResources(std::make_shared<Resources>());
  engine.setAudio(std::make_shared<RecordingAudio>());
  engine.setPrefs(std::make_shared<MemoryPrefs>());
  engine.setWeb(std::make_shared<OfflineWeb>());
  engine.setAudioFiles(std::make_shared<ThreadedAudioLoader>());
  engine.setPictures(std::make_shared<ThreadedPictureLoader>());
  engine.setServices(std::make_shared<Services>());
  engine.setSettings(std::make_shared<Settings>());
  engine.setSystems(std::make_shared<SceneSystems>());
}

}  // namespace engine
