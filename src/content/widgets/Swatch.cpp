/*
 * Builds a holder with two children, the highlight mark and the button, and hands the mark to the
 * caller's list.
 */
#include "content/widgets/Swatch.h"

#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"

namespace content {

using namespace engine;

namespace {
constexpr float kMarkWidth = 9;  // how far the highlight shows around the swatch
}

Object& swatch(Object& parent, const std::string& name, Vec2 anchor, Vec2 pos, float size, Vec4 color,
               std::vector<Ref<Object>>& marks) {
  // A corner radius of half the side turns the square into a circle: size 80 gives an 80 by 80
  // card with radius 40.
  return swatch(parent, name, anchor, pos, {size, size}, size * 0.5f, color, marks);
}

Object& swatch(Object& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, float cornerRadius,
               Vec4 color, std::vector<Ref<Object>>& marks) {
  auto& holder = parent.addChild(name);
  placeAt(holder, anchor, pos, size);
  auto& m = holder.addChild("Selected");
  // Stretched over the holder and 18 larger each way, so 9 shows on every side; the radius below
  // grows by the same 9.
  place(m, {0, 0}, {1, 1}, {0, 0}, {2 * kMarkWidth, 2 * kMarkWidth});
  image(m, kInk, cornerRadius + kMarkWidth);
  m.setActive(false);
  marks.push_back(m.ref());
  auto& b = holder.addChild("Button");
  b.add<RectTransform>().fill();
  image(b, color, cornerRadius);
  b.add<Button>();
  return b;
}

}  // namespace content
