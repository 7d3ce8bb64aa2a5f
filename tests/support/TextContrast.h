#pragma once
// Each text of a frame against what is drawn behind it, read from the draw
// list: the quads drawn before it that cover a point, in drawing order,
// composited over the clear colour (a picture by its pixel there), then the
// text's own colour over that. The contrast ratio of their relative
// luminances, (L1 + 0.05) / (L2 + 0.05), must be 4.5 for body text and 3
// for large text (24 CSS pixels, or 18.7 bold). 3D objects behind a text are
// not counted, nor a text under a panel or a dimming cover drawn after it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/DrawList.h"

namespace testing_support {

struct ContrastProblem {
  std::string path;
  std::string what;
};

inline float linearChannel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
inline float relativeLuminance(engine::Vec3 c) {
  return 0.2126f * linearChannel(c.r) + 0.7152f * linearChannel(c.g) + 0.0722f * linearChannel(c.b);
}
inline float contrastRatio(engine::Vec3 a, engine::Vec3 b) {
  const float la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Whether `p` is on the quad: inside its rectangle, its rounded corners and its clip.
inline bool covers(const engine::DrawList& list, const engine::QuadDraw& q, engine::Vec2 p) {
  const engine::Rect& r = q.rect;
  if (!r.contains(p)) return false;
  if (q.clip >= 0 && !list.clips[size_t(q.clip)].contains(p)) return false;
  const float rad = std::min(q.cornerRadius, 0.5f * std::min(r.w, r.h));
  if (rad <= 0) return true;
  const float cx = std::clamp(p.x, r.x + rad, r.x + r.w - rad), cy = std::clamp(p.y, r.y + rad, r.y + r.h - rad);
  return std::hypot(p.x - cx, p.y - cy) <= rad;
}

// The colour a quad puts at `p`, its alpha in w.
inline engine::Vec4 colourAt(const engine::QuadDraw& q, engine::Vec2 p) {
  engine::Vec4 c = q.color;
  if (q.texture) {
    const auto& px = q.texture->pixels();
    const int w = q.texture->width, h = q.texture->height;
    if (w > 0 && h > 0 && px.size() >= size_t(w) * size_t(h) * 4) {
      const engine::Vec2 t = (p - engine::Vec2(q.rect.x, q.rect.y)) / engine::Vec2(q.rect.w, q.rect.h);
      const engine::Vec2 uv = q.uv0 + t * (q.uv1 - q.uv0);
      const int x = std::clamp(int(uv.x * float(w)), 0, w - 1), y = std::clamp(int(uv.y * float(h)), 0, h - 1);
      const uint8_t* s = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      c *= engine::Vec4(s[0], s[1], s[2], s[3]) / 255.0f;
    }
  }
  return c;
}

// `cssScale`: canvas pixels per CSS pixel on the phone the texts are judged on.
inline std::vector<ContrastProblem> lowContrastTexts(const engine::DrawList& list, float cssScale) {
  std::vector<ContrastProblem> out;
  for (size_t i = 0; i < list.quads.size(); ++i) {
    const engine::QuadDraw& t = list.quads[i];
    if (t.text < 0 || t.color.a <= 0.0f) continue;
    const engine::TextDraw& text = list.texts[size_t(t.text)];
    bool visible = false;
    float smallest = 1e9f;
    for (uint32_t r = text.firstRun; r < text.firstRun + text.runCount; ++r) {
      const auto& run = list.textRuns[r];
      std::string_view s = list.text(run);
      if (s.find_first_not_of(" \n") == std::string_view::npos) continue;
      visible = true;
      smallest = std::min(smallest, run.pixelSize / std::max(1e-3f, text.scale));
    }
    if (!visible) continue;
    // Under a panel or a dimming cover drawn later it is not read as it is.
    const engine::Vec2 centre(t.rect.x + 0.5f * t.rect.w, t.rect.y + 0.5f * t.rect.h);
    bool covered = false;
    for (size_t j = i + 1; j < list.quads.size() && !covered; ++j)
      covered = list.quads[j].text < 0 && list.quads[j].layer >= t.layer && list.quads[j].color.a >= 0.5f &&
                covers(list, list.quads[j], centre);
    if (covered) continue;
    const float css = smallest / cssScale;
    const bool large = css >= 24.0f || (text.bold && css >= 18.66f);
    const float need = large ? 3.0f : 4.5f;
    float worst = 100.0f;
    engine::Vec3 worstBack(0.0f);
    const engine::Rect& r = t.rect;
    for (float fx : {0.5f, 0.35f, 0.65f}) {
      const engine::Vec2 p(r.x + fx * r.w, r.y + 0.5f * r.h);
      engine::Vec3 back = list.clearColor;
      for (size_t j = 0; j < i; ++j) {
        const engine::QuadDraw& q = list.quads[j];
        if (q.text >= 0 || !covers(list, q, p)) continue;
        const engine::Vec4 c = colourAt(q, p);
        back = glm::mix(back, engine::Vec3(c), std::clamp(c.a, 0.0f, 1.0f));
      }
      const engine::Vec3 front = glm::mix(back, engine::Vec3(t.color), std::clamp(t.color.a, 0.0f, 1.0f));
      const float ratio = contrastRatio(front, back);
      if (ratio < worst) worst = ratio, worstBack = back;
    }
    if (worst < need) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "\"%.*s\" contrast %.2f (needs %.1f) on (%.2f, %.2f, %.2f)",
                    int(std::min<uint32_t>(40, text.sourceLength)), list.chars.data() + text.source, worst, need,
                    worstBack.r, worstBack.g, worstBack.b);
      out.push_back({t.object ? t.object->path() : "?", buf});
    }
  }
  return out;
}

}  // namespace testing_support
