#pragma once
// Compares the frame's layout with a full layout from scratch: every shown
// rectangle under an enabled canvas, with the position it gives its object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Camera.h"
#include "engine/scene/UI.h"

namespace testing_support {

struct LaidOut {
  std::string path;
  engine::Vec2 min, size, local;
  bool operator==(const LaidOut&) const = default;
};

namespace detail {
// What a layout places: shown objects with a rectangle, each under a parent
// that is placed too, from an enabled canvas down.
template <class F>
void eachLaidOut(engine::Object& o, const F& f) {
  for (auto& ch : o.children()) {
    if (!ch->activeSelf() || !ch->get<engine::RectTransform>()) continue;
    f(*ch);
    eachLaidOut(*ch, f);
  }
}
template <class F>
void eachCanvas(engine::Object& o, const F& f) {
  if (!o.activeSelf()) return;
  if (auto* c = o.get<engine::Canvas>(); c && c->enabled()) f(*c);
  for (auto& ch : o.children()) eachCanvas(*ch, f);
}
}  // namespace detail

// A camera 10 units in front of the origin and a canvas over the screen:
// the roots of a small scene with UI. Returns the canvas.
inline engine::Object& addCameraAndCanvas(engine::Scene& s) {
  auto& cam = s.addRoot("Camera");
  cam.transform.setLocalPosition({0, 0, -10});
  cam.add<engine::Camera>();
  auto& canvas = s.addRoot("Canvas");
  canvas.add<engine::RectTransform>();
  canvas.add<engine::Canvas>();
  return canvas;
}

inline std::vector<LaidOut> laidOut(engine::Engine& engine) {
  std::vector<LaidOut> out;
  for (auto* root : engine.allRoots())
    detail::eachCanvas(*root, [&](engine::Canvas& c) {
      detail::eachLaidOut(c.object(), [&](engine::Object& o) {
        auto* rt = o.get<engine::RectTransform>();
        out.push_back(
            {o.path(), rt->rectMin, rt->rectSize, {o.transform.localPosition().x, o.transform.localPosition().y}});
      });
    });
  return out;
}

// Forgets every shown rectangle, lays every canvas out from scratch and
// expects each rectangle where the frame left it.
inline void expectLaidOutAsFromScratch(engine::Engine& engine) {
  std::vector<LaidOut> frame = laidOut(engine);
  ASSERT_FALSE(frame.empty());
  for (auto* root : engine.allRoots())
    detail::eachCanvas(*root, [&](engine::Canvas& c) {
      detail::eachLaidOut(c.object(), [](engine::Object& o) {
        auto* rt = o.get<engine::RectTransform>();
        rt->rectMin = rt->rectSize = {-7777, -7777};
        o.transform.setLocalPosition({-7777, -7777, o.transform.localPosition().z});
      });
    });
  for (auto* root : engine.allRoots())
    detail::eachCanvas(*root, [&](engine::Canvas& c) { c.layout(engine.screenSize()); });
  std::vector<LaidOut> scratch = laidOut(engine);
  ASSERT_EQ(frame.size(), scratch.size());
  int reported = 0;
  for (size_t i = 0; i < frame.size() && reported < 5; ++i) {
    if (frame[i] == scratch[i]) continue;
    ++reported;
    ADD_FAILURE() << frame[i].path << " is left at min (" << frame[i].min.x << ", " << frame[i].min.y << ") size ("
                  << frame[i].size.x << ", " << frame[i].size.y << ") local (" << frame[i].local.x << ", "
                  << frame[i].local.y << "); from scratch min (" << scratch[i].min.x << ", " << scratch[i].min.y
                  << ") size (" << scratch[i].size.x << ", " << scratch[i].size.y << ") local (" << scratch[i].local.x
                  << ", " << scratch[i].local.y << ")";
  }
}

}  // namespace testing_support
