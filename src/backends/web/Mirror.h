#pragma once
// The screen reader's copy of the game's screen: the page keeps, out of
// sight, a button for every control a finger could press now, a text field
// for every field, the screen's texts, and live regions for the few labels
// whose changes are worth saying (the pop count, the clock). It is made
// from the UI tree a few times a second and handed to the page only when it
// changed; a press or a typed text from the page reaches the control itself.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace backends::web {

class UiMirror {
 public:
  // `live`: paths of the labels read out whenever they change.
  explicit UiMirror(std::vector<std::string> live) : live_(std::move(live)) {}
  // Called once a frame; looks every few frames.
  // After each frame; `drew`: the frame changed the screen. Until the copy
  // has looked at what was drawn, it keeps a resting loop awake.
  void update(engine::Engine& engine, bool drew);
  // What the page lists now: one line a control or text, "kind\tpath\ttext"
  // (kind: b button, f field, t text, l live text).
  static std::string describe(engine::Engine& engine, const std::vector<std::string>& live);

 private:
  std::vector<std::string> live_;
  std::string last_;
  int frames_ = 0;
  bool unseen_ = true;  // drawn since the copy last looked
};

// Called when the page's copy pressed a control or typed into a field (the
// frames, resting while nothing moves, are woken for the answer).
void onMirrorInput(std::function<void()> f);

// A button's words for a screen reader: its caption, or its name made into words.
std::string captionOf(const engine::Object& button);

}  // namespace backends::web
