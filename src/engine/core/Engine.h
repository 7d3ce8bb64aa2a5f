#pragma once
// The engine: scenes, the frame loop, time, delayed calls and routines.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Pointer.h"

namespace engine {

class Engine;
class Log;
class Resources;
class AudioBackend;
class RenderBackend;
class PreferenceStore;
class WebClient;
class AudioClipLoader;
class PictureLoader;
class Services;
class Settings;
struct DrawPlan;
struct UiPlan;
struct ColliderPlan;

// What the floors above the core do inside a frame. The core runs the
// phases, starts, updates, routines and delayed calls, and sends the pointer
// events; these say what lies under a point, move the animations, draw, and
// hear the outside. The engine's root (engine/runtime) installs the real
// ones; these defaults see nothing and draw nothing.
class FrameSystems {
 public:
  virtual ~FrameSystems() = default;
  // The web's answers, the loaders' results and the device services' news.
  virtual void poll(Engine&) {}
  // Lays the UI out and lets it take the primary pointer; true when it did.
  virtual bool uiPointer(Engine&) { return false; }
  // Whether a UI element that catches the pointer lies under `screenPx`.
  virtual bool onUi(Engine&, Vec2) { return false; }
  // The object whose collider the main camera's ray through `screenPx` hits first.
  virtual Object* colliderAt(Engine&, Vec2) { return nullptr; }
  virtual void animate(Engine&, float) {}
  virtual void draw(Engine&) {}
};

// The active components of every scene in scene order, and those of them the
// frame loop visits by kind. Built once and kept until the hierarchy changes
// (hierarchyVersion); a phase holds its own copy while it runs game code.
struct FrameCache {
  uint64_t version = 0;
  std::vector<std::shared_ptr<Component>> all;
  std::vector<Component*> updates;          // not known to have the base update()
  std::vector<Component*> pendingStart;     // not started yet
  uint64_t startsCheckedAt = ~uint64_t(0);  // enableVersion() at the last pass over pendingStart
  // By kind, known by role flags; the floor that owns a kind casts it back
  // (BoxCollider, Animator, Canvas, Camera).
  std::vector<Component*> colliders;
  // The colliders' boxes as flat arrays in their parents' spaces, made the
  // first time a ray is cast (BoxCollider.cpp).
  std::shared_ptr<ColliderPlan> colliderPlan;
  std::vector<Component*> animators;
  std::vector<Component*> canvases;
  std::vector<Component*> cameras;
  // Mesh renderers, images, texts and scroll views, for the draw list; and
  // what the draw list derives from them, made the first time one is built.
  std::vector<Component*> drawables;
  std::shared_ptr<DrawPlan> drawPlan;
  // The rectangles the layout places and the elements that catch the
  // pointer, made the first time the UI pass runs (UI.cpp).
  std::shared_ptr<UiPlan> uiPlan;
  // Whether a component of these lists takes part right now: enabled, and
  // still on an active object if the hierarchy changed since the build.
  bool live(const Component& c) const { return version == hierarchyVersion() ? c.enabled() : c.isActiveAndEnabled(); }
};

class Scene {
 public:
  Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  Engine& engine() const { return engine_; }

  // Creates a root object; components added to it wake at once.
  Object& addRoot(std::string name);
  void attachRoot(std::shared_ptr<Object> root);
  const std::vector<std::shared_ptr<Object>>& roots() const { return roots_; }
  Object* find(const std::string& path) const;  // "Canvas/Menu/Play"

 private:
  friend class Engine;
  friend class Object;
  void removeRoot(Object* o);
  Engine& engine_;
  std::string name_;
  std::vector<std::shared_ptr<Object>> roots_;
};

struct Time {
  double unscaledTime = 0.0;  // real seconds since the engine started
  double gameTime = 0.0;      // scaled seconds since the engine started
  float deltaTime = 0.0f;     // the game-time length of the last frame
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  long long frameCount = 0;
};

// What the frame loop calls at each phase, in order; for tests of the order.
enum class Phase { Time, Start, Input, Update, Late, Animation, Destroy, Draw, EndOfFrame };

class Engine {
 public:
  // A bare engine: scenes, the frame loop and the log, with no services
  // and frame systems that see nothing. engine/runtime/Runtime.h assembles
  // the whole one.
  Engine();
  virtual ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that routines and the game's class-level code run against.
  static Engine& current();
  static bool hasCurrent();

  // Scenes are recipes registered by name; the first one opens with openScene.
  using SceneBuilder = std::function<void(Scene&)>;
  void registerScene(const std::string& name, SceneBuilder build);
  void openScene(const std::string& name);  // now, replacing any scene
  void loadScene(const std::string& name);  // at the end of this frame
  Scene& scene() { return *scene_; }
  bool hasScene() const { return scene_ != nullptr; }
  // Keeps a root object across scene loads.
  void keepAcrossLoads(Object& root);
  const std::vector<std::shared_ptr<Object>>& keptRoots() const;

  // Every root of the scene and the kept ones, in scene order.
  std::vector<Object*> allRoots() const;
  Object* find(const std::string& path) const;

  // The frame lists, rebuilt if the hierarchy changed since the last call.
  std::shared_ptr<FrameCache> frameCache();
  void dropFrameCache() { cache_.reset(); }
  // The first active and enabled camera and canvas, in scene order
  // (Camera::main() and Canvas::main() give them by their types).
  Component* mainCamera();
  Component* mainCanvas();

  // Marks an object for removal after this frame's updates.
  void destroy(Object* o);

  // Runs one frame of `elapsed` real seconds.
  void frame(float elapsed);

  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // Resting. After a frame, how long (real seconds) the loop may sleep when
  // nothing arrives from outside (input, a window event): 0 when the next
  // frame has work of its own (a routine waiting a frame or for outside
  // work, a finger or button held, a component that asked with keepAwake,
  // a scene opened that has had no frame yet),
  // else the time to the first delayed call, timed wait or wakeIn that falls
  // due; infinity when only input can change anything.
  double restFor();
  // Asked during a frame, by work that goes on across frames without always
  // showing it (a clock, a toast's time, a fade): the loop runs the next
  // frame, or at the latest one `realSeconds` from now.
  void keepAwake() { wakeIn_ = 0.0; }
  void wakeIn(double realSeconds) { wakeIn_ = std::min(wakeIn_, realSeconds); }
  // Time slept between frames: the clocks move on (game time at the time
  // scale), so what fell due in it runs in the next frame, whose own length
  // stays a frame's (motion scaled by frame time does not jump).
  void passTime(double realSeconds) {
    time_.unscaledTime += realSeconds;
    time_.gameTime += realSeconds * time_.timeScale;
  }
  long long tick() const { return tick_; }

  Pointer& pointer() { return pointer_; }
  // Fingers by id; back ends and scripts call these between frames. The
  // first finger down while no finger is the pointer becomes the primary
  // pointer too (the UI follows it alone); every finger presses the
  // collider under it. touchDown of a finger already down moves it. A
  // lifted finger leaves after the frame that handles its release, and a
  // lifted primary takes the pointer off the screen with it.
  void touchDown(int64_t id, Vec2 position);
  void touchMove(int64_t id, Vec2 position);
  bool touchUp(int64_t id);  // false for a finger that is not down
  const std::vector<Touch>& touches() const { return touches_; }
  bool touchIsPointer() const;
  // The pointer whose collider events are going out: a finger's while its
  // events are sent, the primary pointer otherwise.
  const Pointer& eventPointer() const { return eventPointer_ ? *eventPointer_ : pointer_; }
  Vec2 screenSize() const { return screen_; }
  void setScreenSize(Vec2 px) { screen_ = px; }

  // Text typed this frame (from the keyboard or the script), and the back key.
  void typeText(const std::string& text) { typed_ += text; }
  const std::string& typedText() const { return typed_; }
  void clearTypedText() { typed_.clear(); }
  void pressBack() { backPressed_ = true; }
  bool backPressed() const { return backPressed_; }

  Log& log() { return *log_; }
  Resources& resources() { return *resources_; }
  // The services, held by pointers that know how to free them, so that the
  // core frees what the floors above it made without knowing their types.
  void setResources(std::shared_ptr<Resources> r) { resources_ = std::move(r); }
  AudioBackend& audio() { return *audio_; }
  void setAudio(std::shared_ptr<AudioBackend> a) { audio_ = std::move(a); }
  void setRenderer(RenderBackend* r) { renderer_ = r; }
  RenderBackend* renderer() const { return renderer_; }
  PreferenceStore& prefs() { return *prefs_; }
  void setPrefs(std::shared_ptr<PreferenceStore> p) { prefs_ = std::move(p); }
  WebClient& web() { return *web_; }
  void setWeb(std::shared_ptr<WebClient> w) { web_ = std::move(w); }
  // Loads of device audio files by path, polled with the web requests.
  AudioClipLoader& audioFiles() { return *audioFiles_; }
  void setAudioFiles(std::shared_ptr<AudioClipLoader> loader) { audioFiles_ = std::move(loader); }
  // Pictures (device files, downloaded bytes) decoded off the main thread, polled likewise.
  PictureLoader& pictures() { return *pictures_; }
  void setPictures(std::shared_ptr<PictureLoader> loader) { pictures_ = std::move(loader); }
  Services& services() { return *services_; }
  void setServices(std::shared_ptr<Services> s) { services_ = std::move(s); }
  // The configuration file's settings (addresses and codes of the services).
  Settings& settings() { return *settings_; }
  void setSettings(std::shared_ptr<Settings> s) { settings_ = std::move(s); }
  FrameSystems& systems() { return *systems_; }
  void setSystems(std::shared_ptr<FrameSystems> s) { systems_ = std::move(s); }

  // The UI's pointer state between frames.
  struct UiPointer {
    std::weak_ptr<Object> pressed;  // the element the press began on
    std::weak_ptr<Object> focused;  // the input field taking typed text
    Vec2 pressPosition{0.0f};
    Vec2 lastPosition{0.0f};
    bool dragged = false;  // moved far enough to be a scroll, not a click
  } ui;

  // Observer of the phases, for tests.
  std::function<void(Phase)> onPhase;

  // Internal, used by components.
  struct Delayed {
    std::weak_ptr<Component> owner;
    std::string name;
    double due;
    long long order;
    std::function<void()> call;
  };
  std::vector<Delayed>& delayed() { return delayed_; }
  long long nextDelayOrder() { return ++delayOrder_; }
  void activate(Object& o);  // wake/enable what has become active
  void deactivate(Object& o);
  // Routines stopped while one of them may be running are destroyed later.
  void buryRoutines(std::vector<Routine>&& dying);
  // A component that has started a routine; resumeRoutines visits only these.
  void noteRoutineOwner(Component& c);
  bool building() const { return building_; }

 private:
  void phase(Phase p) {
    ++tick_;
    if (onPhase) onPhase(p);
  }
  void runStarts();
  void runInput();
  void runUpdates();
  void runDelayedAndRoutines();
  void runEndOfFrame();
  void resumeRoutines(WaitKind kind, long long phaseTick);
  void runDestroys();
  void destroyNow(Object& o);
  void applySceneLoad();

  std::shared_ptr<FrameCache> cache_;
  std::vector<std::weak_ptr<Component>> routineOwners_;
  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> persistent_;  // roots kept across loads
  bool building_ = false;
  std::vector<Routine> graveyard_;
  std::vector<std::shared_ptr<Object>> released_;  // a scene replaced mid-frame, freed at its end
  bool inFrame_ = false;
  long long delayOrderAtFrameStart_ = 0;
  std::string pendingScene_;
  std::vector<std::weak_ptr<Object>> destroyQueue_;
  std::vector<Delayed> delayed_;
  long long delayOrder_ = 0;
  Time time_;
  double wakeIn_ = 0.0;         // asked during the last frame (keepAwake, wakeIn)
  bool sceneUnplayed_ = false;  // opened since the last frame began (restFor)
  long long tick_ = 0;
  Pointer pointer_;
  std::vector<Touch> touches_;
  const Pointer* eventPointer_ = nullptr;
  bool primaryLifted_ = false;
  std::weak_ptr<Object> pressTarget_;
  bool pressOnUi_ = false;
  Vec2 screen_{1080.0f, 1920.0f};
  std::string typed_;
  bool backPressed_ = false;
  std::unique_ptr<Log> log_;
  std::shared_ptr<Resources> resources_;
  std::shared_ptr<AudioBackend> audio_;
  std::shared_ptr<PreferenceStore> prefs_;
  std::shared_ptr<WebClient> web_;
  std::shared_ptr<AudioClipLoader> audioFiles_;
  std::shared_ptr<PictureLoader> pictures_;
  std::shared_ptr<Services> services_;
  std::shared_ptr<Settings> settings_;
  std::shared_ptr<FrameSystems> systems_;
  RenderBackend* renderer_ = nullptr;
  Engine* previous_ = nullptr;
};

}  // namespace engine
