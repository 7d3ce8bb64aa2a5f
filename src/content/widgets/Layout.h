#pragma once
// Small helpers the content's screens are laid out with.
#include <algorithm>
#include <string>

#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace content {

inline engine::RectTransform& place(engine::Object& o, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pos,
                                    engine::Vec2 size, engine::Vec2 pivot = {0.5f, 0.5f}) {
  auto& rt = o.add<engine::RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  rt.pivot = pivot;
  return rt;
}

inline engine::RectTransform& placeAt(engine::Object& o, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
  return place(o, anchor, anchor, pos, size);
}

// A child that fills its parent.
inline engine::Object& fillNode(engine::Object& parent, const std::string& name, bool active = true) {
  auto& o = parent.addChild(name);
  o.add<engine::RectTransform>().fill();
  o.setActive(active);
  return o;
}

// The screens are laid out for a phone's canvas, 1080 wide; a wider one (a
// tablet's, a desktop window's) fits more cards to a grid's row, each drawn
// no narrower than this.
constexpr float kMinCardWidth = 300.0f;

// A rectangle placed at the middle of a phone's canvas widens and moves out
// from the middle on a wider screen by half as much as the screen widens:
// about as wide a share of a tablet as of a phone, and no bar across a
// desktop window. On a phone's canvas it is where it was.
constexpr float kPhoneWidth = 1080.0f, kWidening = 0.5f;
inline void widenWithTheScreen(engine::RectTransform& rt) {
  const float centre = 0.5f + kWidening * rt.anchoredPosition.x / kPhoneWidth;
  const float halfSpan = kWidening * rt.sizeDelta.x * 0.5f / kPhoneWidth;
  rt.anchorMin.x = centre - halfSpan;
  rt.anchorMax.x = centre + halfSpan;
  rt.anchoredPosition.x *= 1 - kWidening;
  rt.sizeDelta.x *= 1 - kWidening;
}

// A caption longer in another language than in English may be drawn this
// much smaller to fit its box, though never under the smallest size that
// still reads on a narrow phone (36 canvas pixels, 12 CSS pixels there).
constexpr float kCaptionShrink = 0.8f, kSmallestText = 36.0f;

// `text` is English: the label shows it in the player's language, and again
// in another one when the language changes.
inline engine::Text& label(engine::Object& o, const std::string& text, float size, engine::Vec4 color,
                           bool bold = false, engine::TextAlign align = engine::TextAlign::Center) {
  auto& t = o.add<engine::Text>();
  t.setCaption(text);
  t.fontSize = size;
  t.minFontSize = std::min(size, std::max(kSmallestText, size * kCaptionShrink));
  t.color = color;
  t.bold = bold;
  t.align = align;
  return t;
}

// A child placed at an anchor with a label of its own.
inline engine::Object& textAt(engine::Object& parent, const std::string& name, const std::string& text,
                              engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, float fontSize,
                              engine::Vec4 color, bool bold = false) {
  auto& o = parent.addChild(name);
  placeAt(o, anchor, pos, size);
  label(o, text, fontSize, color, bold);
  return o;
}

// `catches`: the image takes the pointer, so nothing beneath it is pressed.
inline engine::Image& image(engine::Object& o, engine::Vec4 color, float radius = 0, bool catches = false) {
  auto& i = o.add<engine::Image>();
  i.color = color;
  i.cornerRadius = radius;
  i.raycastTarget = catches;
  return i;
}

}  // namespace content
