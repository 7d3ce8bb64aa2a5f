/*
 * Drives the game one frame at a time: frame() moves the clocks, then runs starts, input, updates,
 * delayed calls and routines, animation, removals, drawing and end-of-frame routines in that fixed
 * order. The phases find their components through frameCache(), a list flattened from the object
 * trees and rebuilt when the hierarchy version moves on. Game code can change trees, lists and
 * fingers while a phase runs, so loops work on copies, held caches or fresh lookups. Removals
 * asked with destroy() and loads asked with loadScene() wait for set points in the frame. Between
 * frames, restFor() tells how long the loop may sleep.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace engine {

namespace {
// Set by the constructor and by frame(), and put back by the destructor and at the end of frame(),
// so engines can nest.
Engine* g_current = nullptr;

// Depth first: an object's own components, then each child's subtree. An inactive object cuts off
// everything below it, even children that are active themselves. This order becomes the scene
// order of the frame cache.
void collectActive(Object& o, std::vector<std::shared_ptr<Component>>& out) {
  if (!o.activeSelf()) return;
  for (auto& c : o.components()) out.push_back(c);
  for (auto& ch : o.children()) collectActive(*ch, out);
}
}  // namespace

long long currentTick() { return g_current ? g_current->tick() : 0; }
double currentGameTime() { return g_current ? g_current->time().gameTime : 0.0; }

// ---- Scene ----

Object& Scene::addRoot(std::string name) {
  auto o = Object::make(std::move(name));
  attachRoot(o);
  return *o;
}

// While a scene recipe runs, the activate() call here returns at once because building_ is set;
// openScene() wakes the roots afterwards. At other times an active root wakes before this returns.
void Scene::attachRoot(std::shared_ptr<Object> root) {
  root->detachFromParent();
  root->rootScene_ = this;
  roots_.push_back(root);
  if (root->activeSelf()) engine_.activate(*root);
}

// Drops the scene's owning pointer, so a caller that still needs the object must hold one of its
// own, as keepAcrossLoads() does.
void Scene::removeRoot(Object* o) {
  std::erase_if(roots_, [o](auto& r) { return r.get() == o; });
}

// "Canvas/Menu/Play" splits into the root name "Canvas" and the rest "Menu/Play". Where several
// roots share a name, a failed search under one goes on to the next.
Object* Scene::find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name != head) continue;
    if (slash == std::string::npos) return r.get();
    if (auto f = r->find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

// ---- Engine ----

Engine::Engine() : log_(std::make_unique<Log>()), systems_(std::make_shared<FrameSystems>()) {
  previous_ = g_current;
  g_current = this;
  persistent_ = std::make_unique<Scene>(*this, "Persistent");
}

Engine::~Engine() {
  // Tear the scenes down while this engine is still the current one.
  g_current = this;
  if (scene_) {
    // A copy, because destroyNow() detaches each root while this loop is walking.
    auto roots = scene_->roots();
    for (auto& r : roots) destroyNow(*r);
  }
  auto kept = persistent_->roots();
  for (auto& r : kept) destroyNow(*r);
  graveyard_.clear();
  released_.clear();
  delayed_.clear();
  scene_.reset();
  persistent_.reset();
  // Statics are reset while this engine is still current; the enclosing one takes over only after
  // that.
  resetAllStatics();
  g_current = previous_;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
bool Engine::hasCurrent() { return g_current != nullptr; }

void Engine::registerScene(const std::string& name, SceneBuilder build) { builders_[name] = std::move(build); }

// An unknown name throws before the open scene is touched, so the old scene stays as it was.
void Engine::openScene(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) throw std::runtime_error("no scene named \"" + name + "\"");
  if (scene_) {
    auto roots = scene_->roots();
    for (auto& r : roots) destroyNow(*r);
    // A scene replaced during the frame's passes: those passes may still hold
    // its components, so its objects stay in memory, detached and inactive,
    // until the frame is over.
    if (inFrame_) released_.insert(released_.end(), roots.begin(), roots.end());
  }
  scene_ = std::make_unique<Scene>(*this, name);
  sceneUnplayed_ = true;
  // The recipe builds the tree detached, so that every wake (each followed by
  // its enable) runs in scene order once the whole tree is there.
  building_ = true;
  it->second(*scene_);
  building_ = false;
  // Copied because a wake can add, move or destroy roots; the check below skips a root that an
  // earlier wake switched off or took out of this scene. Roots added by a wake are activated by
  // attachRoot(), since building_ is false again.
  auto roots = scene_->roots();
  for (auto& r : roots)
    if (r->activeSelf() && r->scene() == scene_.get()) activate(*r);
}

// The last call before the load is applied wins. An empty name means no load is pending.
void Engine::loadScene(const std::string& name) { pendingScene_ = name; }

void Engine::applySceneLoad() {
  if (pendingScene_.empty()) return;
  // Cleared before opening, so a loadScene() made by a wake in the new scene is kept for the end
  // of the next frame rather than overwritten.
  std::string name = std::exchange(pendingScene_, {});
  openScene(name);
}

void Engine::keepAcrossLoads(Object& root) {
  if (root.parent()) return;  // only roots survive loads
  if (root.rootScene_ == persistent_.get()) return;
  // Holds the object while it passes between the two lists, since removeRoot() drops the scene's
  // reference. The root is pushed directly rather than attached, so this move makes no wake or
  // enable pass.
  auto self = root.shared_from_this();
  if (root.rootScene_) root.rootScene_->removeRoot(&root);
  root.rootScene_ = persistent_.get();
  persistent_->roots_.push_back(self);
}

const std::vector<std::shared_ptr<Object>>& Engine::keptRoots() const { return persistent_->roots(); }

// Kept roots come first, so their components also start and update before those of the scene.
std::vector<Object*> Engine::allRoots() const {
  std::vector<Object*> out;
  for (auto& r : persistent_->roots()) out.push_back(r.get());
  if (scene_)
    for (auto& r : scene_->roots()) out.push_back(r.get());
  return out;
}

// The scene is searched first, the reverse of allRoots(): when both hold the same path, the
// scene's object wins.
Object* Engine::find(const std::string& path) const {
  if (scene_)
    if (auto o = scene_->find(path)) return o;
  return persistent_->find(path);
}

// Parent before children, and each component's wake directly before its own enable. Components and
// children are copied first because wakes may add or remove them.
void Engine::activate(Object& o) {
  if (building_ || !o.activeInHierarchy()) return;
  auto self = o.shared_from_this();
  auto comps = o.components();
  for (auto& c : comps) {
    if (!o.activeInHierarchy()) return;  // a wake deactivated it
    if (!c->awoken_) {
      // Set before the call, so a wake that toggles its own object and comes back here is not
      // woken twice.
      c->awoken_ = true;
      c->awake();
    }
    // Checked after the wake, which may have disabled the component or its object; onEnable() then
    // waits for a later activation.
    if (c->enabled_ && !c->enableCalled_ && o.activeInHierarchy()) {
      c->enableCalled_ = true;
      c->onEnable();
    }
  }
  auto kids = o.children();
  for (auto& k : kids)
    if (k->activeSelf() && k->parent() == &o) activate(*k);
}

// Sends onDisable() just to components whose onEnable() has run, but stops routines on disabled
// ones too. Children that are inactive themselves are passed over.
void Engine::deactivate(Object& o) {
  auto self = o.shared_from_this();
  auto comps = o.components();
  for (auto& c : comps) {
    if (c->enableCalled_) {
      c->enableCalled_ = false;
      c->onDisable();
    }
    c->stopAllRoutines();
  }
  auto kids = o.children();
  for (auto& k : kids)
    if (k->activeSelf()) deactivate(*k);
}

// Takes ownership and keeps the routines alive until resumeRoutines() has finished its pass,
// because destroying one that is still running would pull its state from under it.
void Engine::buryRoutines(std::vector<Routine>&& dying) {
  for (auto& r : dying) graveyard_.push_back(std::move(r));
}

// Null and repeated requests are ignored. The queue holds weak pointers, so an object already gone
// when runDestroys() comes is skipped.
void Engine::destroy(Object* o) {
  if (!o || o->destroyPending_) return;
  o->destroyPending_ = true;
  destroyQueue_.push_back(o->weak_from_this());
}

void Engine::destroyNow(Object& o) {
  // Detaching may release the last other reference, so this one keeps the object alive to the end
  // of the function.
  auto self = o.shared_from_this();
  if (o.activeInHierarchy()) deactivate(o);
  std::vector<Component*> all;
  o.getInChildren(all);
  for (auto* c : all) {
    c->stopAllRoutines();
    // A component that never woke gets no onDestroy().
    if (c->awoken_) c->onDestroy();
  }
  o.detachFromParent();
}

// Callers hold the returned pointer through their loop: a hierarchy change makes a new cache and
// leaves theirs intact, and its list of shared pointers keeps the components behind the raw ones
// alive.
std::shared_ptr<FrameCache> Engine::frameCache() {
  uint64_t v = hierarchyVersion();
  if (cache_ && cache_->version == v) return cache_;
  auto fc = std::make_shared<FrameCache>();
  fc->version = v;
  fc->all.reserve(cache_ ? cache_->all.size() : 256);
  for (auto* r : allRoots()) collectActive(*r, fc->all);
  for (size_t i = 0; i < fc->all.size(); ++i) {
    Component* c = fc->all[i].get();
    c->cacheOrder_ = i;
    // Later a component whose cacheVersion_ equals the cache's version is known to have been on an
    // active object at the build; resumeRoutines() and restFor() rely on this instead of walking
    // up the tree.
    c->cacheVersion_ = v;
    if (!c->noUpdate_) fc->updates.push_back(c);
    if (!c->started_) fc->pendingStart.push_back(c);
    // The kinds are known by their role flags, so no component is cast to find them.
    if (c->hasRole(Component::kColliderRole))
      fc->colliders.push_back(c);
    else if (c->hasRole(Component::kAnimatorRole))
      fc->animators.push_back(c);
    else if (c->hasRole(Component::kCanvasRole))
      fc->canvases.push_back(c);
    else if (c->hasRole(Component::kCameraRole))
      fc->cameras.push_back(c);
    else if (c->roles() & Component::kDrawRoles)
      fc->drawables.push_back(c);
  }
  cache_ = fc;
  return fc;
}

Component* Engine::mainCamera() {
  auto fc = frameCache();
  for (auto* c : fc->cameras)
    if (fc->live(*c)) return c;
  return nullptr;
}

Component* Engine::mainCanvas() {
  auto fc = frameCache();
  for (auto* c : fc->canvases)
    if (fc->live(*c)) return c;
  return nullptr;
}

// The flag keeps a component from being listed twice; resumeRoutines() clears it when it drops the
// owner, so a later routine can list it again.
void Engine::noteRoutineOwner(Component& c) {
  if (c.routineListed_) return;
  c.routineListed_ = true;
  routineOwners_.push_back(c.weak_from_this());
}

void Engine::runStarts() {
  auto fc = frameCache();
  // Read before the starts run. If it is 7 here and a start enables something, making it 8, then 7
  // is stored below and the next frame sees a difference and looks again.
  uint64_t enables = enableVersion();
  // Nothing enabled or disabled since the last pass: what is pending is still disabled.
  if (fc->startsCheckedAt == enables) return;
  bool startedAny = false;
  for (Component* c : fc->pendingStart) {
    // Tested one by one, as an earlier start may have disabled this component.
    if (c->started_ || !fc->live(*c)) continue;
    c->started_ = true;
    startedAny = true;
    c->start();
  }
  if (startedAny) std::erase_if(fc->pendingStart, [](Component* c) { return c->started_; });
  fc->startsCheckedAt = enables;
}

void Engine::runInput() {
  if (pointer_.pressedThisFrame) pressOnUi_ = false;
  bool uiTook = systems_->uiPointer(*this);
  if (pointer_.pressedThisFrame && uiTook) pressOnUi_ = true;

  // The object and its component list are held for the whole round, since a hook may destroy
  // either. Each component is tested just before its call, so one hook can silence the next.
  auto send = [](Object* o, void (Component::*hook)()) {
    if (!o) return;
    auto keep = o->shared_from_this();
    auto comps = o->components();
    for (auto& c : comps)
      if (c->isActiveAndEnabled()) ((*c).*hook)();
  };

  Object* hit = nullptr;
  if (!uiTook && pointer_.present) hit = systems_->colliderAt(*this, pointer_.position);
  if (hit) send(hit, &Component::onPointerOver);
  if (pointer_.pressedThisFrame && hit) {
    // The release goes to the object the press began on, even if the pointer has moved off it, and
    // to nothing if that object is gone by then.
    pressTarget_ = hit->weak_from_this();
    send(hit, &Component::onPointerDown);
  }
  if (pointer_.releasedThisFrame) {
    if (auto t = pressTarget_.lock()) send(t.get(), &Component::onPointerUp);
    pressTarget_.reset();
  }

  // The other fingers press what lies under each of them, as the pointer
  // does, but never the UI: a finger over a UI element that catches it
  // (or held since it went down on one) reaches no collider.
  for (size_t i = 0; i < touches_.size(); ++i) {
    // The primary finger was already handled above through pointer_.
    if (touches_[i].primary) continue;
    if (touches_[i].pointer.pressedThisFrame)
      touches_[i].downOnUi = systems_->onUi(*this, touches_[i].pointer.position);
    // A copy: game code may put fingers down while this one's events go out.
    const Touch t = touches_[i];
    const Pointer& p = t.pointer;
    Object* under = nullptr;
    if (p.present) {
      bool onUi = systems_->onUi(*this, p.position);
      if (!onUi && !(p.held && t.downOnUi)) under = systems_->colliderAt(*this, p.position);
    }
    std::weak_ptr<Object> target = t.pressTarget;
    // Points into the local copy, so it must be cleared before this pass of the loop ends.
    eventPointer_ = &p;
    if (under) send(under, &Component::onPointerOver);
    if (p.pressedThisFrame && under) {
      target = under->weak_from_this();
      send(under, &Component::onPointerDown);
    }
    if (p.releasedThisFrame) {
      if (auto o = target.lock()) send(o.get(), &Component::onPointerUp);
      target.reset();
    }
    eventPointer_ = nullptr;
    // Game code may have put fingers down meanwhile; find this one again.
    for (auto& same : touches_)
      if (same.id == t.id) same.pressTarget = target;
  }
}

void Engine::runUpdates() {
  auto fc = frameCache();
  bool dropSome = false;
  for (Component* c : fc->updates) {
    if (!fc->live(*c)) continue;
    c->update();
    dropSome = dropSome || c->noUpdate_;
  }
  // Components found during the pass to need no updates are dropped after the loop, as erasing
  // inside it would upset the iteration. Later caches leave them out too.
  if (dropSome) std::erase_if(fc->updates, [](Component* c) { return c->noUpdate_; });
}

void Engine::resumeRoutines(WaitKind kind, long long phaseTick) {
  if (routineOwners_.empty()) {
    graveyard_.clear();
    return;
  }
  // The owners on objects that are active now, in scene order.
  auto fc = frameCache();
  std::vector<std::shared_ptr<Component>> comps;
  // Owners on inactive objects are passed over here but stay listed while they have routines.
  for (auto& w : routineOwners_)
    if (auto c = w.lock(); c && c->cacheVersion_ == fc->version && !c->routines_.empty()) comps.push_back(c);
  std::sort(comps.begin(), comps.end(), [](auto& a, auto& b) { return a->cacheOrder_ < b->cacheOrder_; });
  for (auto& c : comps) {
    // By index, because a resumed routine may start another on the same component and reallocate
    // the list.
    for (size_t i = 0; i < c->routines_.size(); ++i) {
      Routine& rt = c->routines_[i];
      if (rt.finished()) continue;
      RoutineState& s = rt.state();
      // Keeps a routine from running twice in one pass. In the first frame the Late phase has tick
      // 5: a routine stamped 4 can be resumed there, one stamped 5 has to wait for a later pass.
      if (s.tick >= phaseTick) continue;
      bool due = false;
      switch (s.wait) {
        case WaitKind::NextFrame:
          due = kind == WaitKind::NextFrame;
          break;
        case WaitKind::Seconds:
          due = kind == WaitKind::NextFrame && time_.gameTime >= s.resumeAt;
          break;
        case WaitKind::Until:
          due = kind == WaitKind::NextFrame && s.done && s.done();
          break;
        case WaitKind::EndOfFrame:
          due = kind == WaitKind::EndOfFrame;
          break;
        case WaitKind::None:
          break;
      }
      // Looked up again instead of using rt, since done() may run code that changes the list.
      if (due) c->routines_[i].resume();
    }
    std::erase_if(c->routines_, [](Routine& r) { return r.finished(); });
  }
  std::erase_if(routineOwners_, [](const std::weak_ptr<Component>& w) {
    auto c = w.lock();
    if (c && !c->routines_.empty()) return false;
    if (c) c->routineListed_ = false;
    return true;
  });
  graveyard_.clear();
}

void Engine::runDelayedAndRoutines() {
  // Polled before the routines, so one waiting on an outside result can go on in the frame the
  // result arrives.
  systems_->poll(*this);
  long long phaseTick = tick_;
  // Due delayed calls in the order they fall due; ones scheduled now wait a frame.
  std::vector<Delayed> due;
  // With the counter at 7 when the frame began, a call numbered 8 was scheduled during this frame
  // and waits, even if its delay is zero.
  for (auto& d : delayed_)
    if (d.call && d.order <= delayOrderAtFrameStart_ && d.due <= time_.gameTime) due.push_back(d);
  std::sort(due.begin(), due.end(),
            [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (auto& d : due) {
    // Found again by its number, because earlier calls may have added or cancelled entries and
    // moved the rest.
    auto it = std::find_if(delayed_.begin(), delayed_.end(), [&](auto& x) { return x.order == d.order; });
    if (it == delayed_.end() || !it->call) continue;  // cancelled by an earlier call
    auto owner = it->owner.lock();
    // Moved out and emptied first, so the call survives growth of the list and cannot run a second
    // time.
    auto call = std::move(it->call);
    it->call = nullptr;
    if (owner && !owner->object().destroyed()) call();
  }
  std::erase_if(delayed_, [](auto& d) { return !d.call || d.owner.expired(); });
  resumeRoutines(WaitKind::NextFrame, phaseTick);
}

void Engine::runEndOfFrame() { resumeRoutines(WaitKind::EndOfFrame, tick_); }

void Engine::runDestroys() {
  // Taken out whole, so objects that onDestroy() code marks go into a fresh queue for the next
  // pass.
  auto queue = std::move(destroyQueue_);
  destroyQueue_.clear();
  for (auto& w : queue)
    if (auto o = w.lock()) destroyNow(*o);
}

void Engine::touchDown(int64_t id, Vec2 position) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
  if (it == touches_.end()) {
    Touch t;
    t.id = id;
    // Decided before the finger is added; a primary that is already lifted does not count, so a
    // new finger can take over within the same frame.
    t.primary = !touchIsPointer();
    touches_.push_back(t);
    it = touches_.end() - 1;
  }
  it->pointer.moveTo(position);
  it->pointer.press();
  if (it->primary) {
    primaryLifted_ = false;
    pointer_.moveTo(position);
    pointer_.press();
  }
}

void Engine::touchMove(int64_t id, Vec2 position) {
  for (auto& t : touches_) {
    if (t.id != id || !t.pointer.held) continue;
    t.pointer.moveTo(position);
    if (t.primary) pointer_.moveTo(position);
  }
}

bool Engine::touchUp(int64_t id) {
  for (auto& t : touches_) {
    if (t.id != id || !t.pointer.held) continue;
    // The finger stays in the list, no longer held, so that runInput() can still send its release.
    t.pointer.release();
    if (t.primary) {
      pointer_.release();
      primaryLifted_ = true;
    }
    return true;
  }
  return false;
}

bool Engine::touchIsPointer() const {
  return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.primary && t.pointer.held; });
}

double Engine::restFor() {
  // Held: detectors fire every frame; fingers leave after the frame of their release.
  if (pointer_.held || pointer_.pressedThisFrame || pointer_.releasedThisFrame || !touches_.empty()) return 0.0;
  if (!pendingScene_.empty() || !destroyQueue_.empty() || !typed_.empty() || backPressed_) return 0.0;
  // A scene opened since the frame began (at its end, as loadScene opens
  // them) has its starts, its first updates and its first drawing still to
  // come: that frame drew the scene it left, and nothing of the new one has
  // run yet to ask for frames of its own.
  if (sceneUnplayed_) return 0.0;
  double rest = wakeIn_;
  // Game time runs at the time scale; standing still, it never falls due.
  const double scale = time_.timeScale;
  // Turns a game time into real seconds: from 10 to 12 at scale 0.5 takes (12 - 10) / 0.5 = 4
  // seconds.
  auto untilGameTime = [&](double at) {
    if (at <= time_.gameTime) return 0.0;
    return scale > 0 ? (at - time_.gameTime) / scale : std::numeric_limits<double>::infinity();
  };
  for (auto& d : delayed_)
    if (d.call && !d.owner.expired()) rest = std::min(rest, untilGameTime(d.due));
  if (routineOwners_.empty() || rest <= 0.0) return std::max(0.0, rest);
  const uint64_t version = frameCache()->version;
  for (auto& w : routineOwners_) {
    auto c = w.lock();
    if (!c || c->cacheVersion_ != version) continue;  // stopped with its object
    for (Routine& rt : c->routines_) {
      if (rt.finished()) continue;
      const RoutineState& s = rt.state();
      switch (s.wait) {
        case WaitKind::NextFrame:
        case WaitKind::EndOfFrame:
          return 0.0;
        case WaitKind::Seconds:
        case WaitKind::Until:
          // A resumeAt that is not ahead of game time gives 0, so the loop does not sleep through
          // such a wait.
          rest = std::min(rest, untilGameTime(s.resumeAt));
          break;
        case WaitKind::None:
          break;
      }
      if (rest <= 0.0) return 0.0;
    }
  }
  return rest;
}

void Engine::frame(float elapsed) {
  Engine* prev = g_current;
  g_current = this;
  inFrame_ = true;
  delayOrderAtFrameStart_ = delayOrder_;

  phase(Phase::Time);
  sceneUnplayed_ = false;
  // Reset each frame, so a component that needs to stay awake has to ask again every frame.
  wakeIn_ = std::numeric_limits<double>::infinity();
  time_.unscaledDeltaTime = elapsed;
  time_.unscaledTime += elapsed;
  time_.deltaTime = elapsed * time_.timeScale;
  time_.gameTime += time_.deltaTime;
  ++time_.frameCount;

  phase(Phase::Start);
  runStarts();
  phase(Phase::Input);
  runInput();
  phase(Phase::Update);
  runUpdates();
  phase(Phase::Late);
  runDelayedAndRoutines();
  phase(Phase::Animation);
  systems_->animate(*this, time_.deltaTime);
  phase(Phase::Destroy);
  // Before drawing, so objects destroyed during the updates are not in this frame's picture.
  runDestroys();
  phase(Phase::Draw);
  systems_->draw(*this);
  phase(Phase::EndOfFrame);
  runEndOfFrame();
  runDestroys();  // what end-of-frame routines destroyed goes before the next frame

  // Still inside the frame as far as openScene() can tell, so the old roots go to released_ and
  // are let go just below.
  applySceneLoad();
  inFrame_ = false;
  released_.clear();
  pointer_.pressedThisFrame = false;
  pointer_.releasedThisFrame = false;
  // Lifted fingers have had the frame of their release.
  std::erase_if(touches_, [](const Touch& t) { return !t.pointer.held; });
  for (auto& t : touches_) t.pointer.pressedThisFrame = t.pointer.releasedThisFrame = false;
  // If another finger became primary in the same frame, the pointer stays on the screen.
  if (primaryLifted_ && !touchIsPointer()) pointer_.present = false;
  primaryLifted_ = false;
  typed_.clear();
  backPressed_ = false;
  g_current = prev ? prev : this;
}

}  // namespace engine
