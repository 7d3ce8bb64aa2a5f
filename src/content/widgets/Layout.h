#pragma once
// Small helpers the content's screens are laid out with.
#include <string>

#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace content {

inline engine::RectTransform& place(engine::Object& o, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                                    engine::Vec2 pos, engine::Vec2 size, engine::Vec2 pivot = {0.5f, 0.5f}) {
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

inline engine::Text& label(engine::Object& o, const std::string& text, float size, engine::Vec4 color,
                           bool bold = false, engine::TextAlign align = engine::TextAlign::Center) {
  auto& t = o.add<engine::Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.bold = bold;
  t.align = align;
  return t;
}

}  // namespace content
