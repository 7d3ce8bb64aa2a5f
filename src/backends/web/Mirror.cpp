#include "backends/web/Mirror.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "backends/web/Page.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace backends::web {

using namespace engine;

namespace {

constexpr int kEveryFrames = 12;
// After a press from the page: the copy looks again this many frames on, when the press has shown.
constexpr int kAfterInput = 2;
int g_soon = 0;
std::function<void()> g_input;

void inputFromPage() {
  g_soon = kAfterInput;
  if (g_input) g_input();
}

bool within(const Object& ancestor, const Object* o) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

// One line of words: no tabs or line breaks, which part the page's list.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// "SoundButton" -> "Sound button", "Material12" -> "Material 12".
std::string words(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i], prev = i ? name[i - 1] : ' ';
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (i && ((upper && std::islower(static_cast<unsigned char>(prev))) ||
              (digit && !std::isdigit(static_cast<unsigned char>(prev)))))
      out += ' ';
    out += (i && upper && !digit) ? char(std::tolower(static_cast<unsigned char>(c))) : c;
  }
  return out;
}

const Text* firstText(const Object& o) {
  if (auto* t = o.get<Text>(); t && t->isActiveAndEnabled() && !plainText(t->text).empty()) return t;
  for (auto& c : o.children())
    if (c->activeSelf())
      if (const Text* t = firstText(*c)) return t;
  return nullptr;
}

// Whether a finger at the object's centre would reach it (or, for a text,
// see it): nothing above it catches the pointer there. What a scroll view
// holds out of its window counts when the view itself is reachable, as a
// finger can scroll there.
bool reachable(Engine& engine, const Object& o) {
  const Rect r = uiScreenRect(engine, o);
  if (r.w <= 0 || r.h <= 0) return false;
  const Vec2 screen = engine.screenSize();
  const Vec2 c = r.center();
  const bool onScreen = c.x >= 0 && c.y >= 0 && c.x < screen.x && c.y < screen.y;
  if (onScreen) {
    const Object* hit = uiHitTest(engine, c);
    if (!hit || within(o, hit) || within(*hit, &o)) {
      // A hit on an ancestor is fine unless a scroll view between them cut the object off.
      bool clippedAway = false;
      for (const Object* p = o.parent(); p && !clippedAway && !(hit && p == hit); p = p->parent())
        if (p->get<ScrollView>()) {
          const Rect v = uiScreenRect(engine, *p);
          clippedAway = c.x < v.x || c.y < v.y || c.x > v.x + v.w || c.y > v.y + v.h;
        }
      if (!clippedAway) return true;
    }
  }
  for (const Object* p = o.parent(); p; p = p->parent())
    if (p->get<ScrollView>()) return reachable(engine, *p);
  return false;
}

}  // namespace

std::string captionOf(const Object& button) {
  if (const Text* t = firstText(button)) {
    std::string s = plainText(t->text);
    if (s != "?") return s;
    return "Rules";
  }
  // A picture's button: its own name, or its holder's when it is only "Button".
  const Object* named = (button.name == "Button" && button.parent()) ? button.parent() : &button;
  if (named->name == "Bin") return "Delete this toy";
  return words(named->name);
}

std::string UiMirror::describe(Engine& engine, const std::vector<std::string>& live) {
  std::string out;
  std::function<void(Object&)> walk = [&](Object& o) {
    if (!o.activeSelf()) return;
    const std::string path = o.path();
    const bool isLive = std::find(live.begin(), live.end(), path) != live.end();
    if (auto* b = o.get<Button>(); b && b->isActiveAndEnabled() && b->interactable) {
      if (reachable(engine, o)) out += "b\t" + path + "\t" + oneLine(captionOf(o)) + "\n";
      return;  // its caption is said with it
    }
    if (auto* f = o.get<InputField>(); f && f->isActiveAndEnabled() && f->interactable) {
      if (reachable(engine, o)) {
        const Text* hint = f->placeholder.get();
        out += "f\t" + path + "\t" + oneLine(hint ? plainText(hint->text) : o.name) + "\t" + oneLine(f->text()) + "\n";
      }
      return;
    }
    if (auto* t = o.get<Text>(); t && t->isActiveAndEnabled() && t->color.a > 0) {
      const std::string s = plainText(t->text);
      if (!s.empty() && reachable(engine, o))
        out += std::string(isLive ? "l\t" : "t\t") + path + "\t" + oneLine(s) + "\n";
    }
    for (auto& c : o.children()) walk(*c);
  };
  for (Object* root : engine.allRoots()) walk(*root);
  return out;
}

void onMirrorInput(std::function<void()> f) { g_input = std::move(f); }

void UiMirror::update(Engine& engine, bool drew) {
  unseen_ = unseen_ || drew;
  const bool soon = g_soon > 0 && --g_soon == 0;
  if (++frames_ < kEveryFrames && !soon) {
    if (unseen_ || g_soon > 0) engine.keepAwake();
    return;
  }
  frames_ = 0;
  unseen_ = false;
  std::string now = describe(engine, live_);
  if (now == last_) return;
  last_ = std::move(now);
  showMirror(last_);
}

}  // namespace backends::web

namespace {
std::string g_lines;
}

extern "C" {
// What the copy lists now, for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* popit_web_mirror_lines() {
  g_lines = engine::Engine::hasCurrent() ? backends::web::UiMirror::describe(engine::Engine::current(), {}) : "";
  return g_lines.c_str();
}
// A press or a typed text from the page's copy of the screen.
EMSCRIPTEN_KEEPALIVE void popit_web_mirror_press(const char* path) {
  if (!engine::Engine::hasCurrent()) return;
  engine::Engine& e = engine::Engine::current();
  engine::Object* o = e.find(path);
  if (!o || !o->activeInHierarchy()) return;
  if (auto* b = o->get<engine::Button>(); b && b->interactable) b->onClick.invoke();
  backends::web::inputFromPage();
}
EMSCRIPTEN_KEEPALIVE void popit_web_mirror_text(const char* path, const char* text) {
  if (!engine::Engine::hasCurrent()) return;
  engine::Object* o = engine::Engine::current().find(path);
  if (!o || !o->activeInHierarchy()) return;
  if (auto* f = o->get<engine::InputField>(); f && f->interactable) f->setText(text);
  backends::web::inputFromPage();
}
}
