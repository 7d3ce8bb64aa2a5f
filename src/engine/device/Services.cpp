#include "engine/device/Services.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/device/HeadlessServices.h"
#include "engine/device/IntentBridge.h"
#include "engine/scene/UI.h"

namespace engine {

// Every run starts with no device; the desktop app swaps in its own services.
Services::Services()
    : urls_(std::make_unique<HeadlessUrlOpener>()),
      picker_(std::make_unique<HeadlessPicker>()),
      bridge_(std::make_unique<IntentBridge>()),
      push_(std::make_unique<HeadlessPush>()),
      haptics_(std::make_unique<HeadlessHaptics>()) {}

Services::~Services() = default;

void Services::poll() { picker_->poll(); }

namespace {
// Removes its toast once its time is up (unscaled, so a paused game still clears it).
class Toast : public Component {
 public:
  POPIT_COMPONENT(Toast)
  void inspect(Inspector& out) const override;
  void update() override {
    // By the clock, not the frames: a resting loop lets time pass between them.
    const double now = engine().time().unscaledTime;
    if (last_ < 0) last_ = now - engine().time().unscaledDeltaTime;
    remaining -= float(now - last_);
    last_ = now;
    if (remaining <= 0)
      engine().destroy(&object());
    else
      engine().wakeIn(remaining);  // a resting loop still takes it away on time
  }
  float remaining = 2.5f;

 private:
  double last_ = -1.0;  // the clock at the last update
};

const FieldTable<Toast> toastFields = {
    {"remaining", &Toast::remaining},
};

void Toast::inspect(Inspector& out) const { toastFields.inspect(*this, out); }
}  // namespace

void showToast(Engine& engine, const std::string& text, float seconds) {
  debugLog(text);
  Canvas* canvas = nullptr;
  for (auto* r : engine.allRoots()) {
    if (!r->activeSelf()) continue;
    std::vector<Canvas*> found;
    r->getInChildren(found);
    if (!found.empty()) canvas = found.back();
  }
  if (!canvas) return;
  // One line at a time: a newer one takes the place of one still shown.
  for (auto& child : canvas->object().children())
    if (child->get<Toast>()) engine.destroy(child.get());
  auto& o = canvas->object().addChild("Toast");
  auto& rt = o.add<RectTransform>();
  rt.anchorMin = rt.anchorMax = {0.5f, 0.0f};
  rt.anchoredPosition = {0, 320};
  rt.sizeDelta = {900, 150};
  auto& bg = o.add<Image>();
  bg.color = {0.15f, 0.12f, 0.2f, 0.88f};
  bg.cornerRadius = 60;
  // A line to read, never in the way: taps go through to what lies under it.
  bg.raycastTarget = false;
  auto& labelObj = o.addChild("Text");
  // Inside the rounded ends, above and below too when a long line takes three rows.
  auto& inner = labelObj.add<RectTransform>();
  inner.fill();
  inner.sizeDelta = {-100, -24};
  auto& t = labelObj.add<Text>();
  t.text = text;
  t.fontSize = 44;
  t.minFontSize = 28;  // a long line is drawn smaller, never cut
  t.color = {1, 1, 1, 1};
  t.raycastTarget = false;
  o.add<Toast>().remaining = seconds;
}

}  // namespace engine
