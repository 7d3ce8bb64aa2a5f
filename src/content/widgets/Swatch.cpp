#include "content/widgets/Swatch.h"

#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"

namespace content {

using namespace engine;

Object& swatch(Object& parent, const std::string& name, Vec2 anchor, Vec2 pos, float size, Vec4 color,
               std::vector<Ref<Object>>& marks) {
  auto& holder = parent.addChild(name);
  placeAt(holder, anchor, pos, {size, size});
  auto& m = holder.addChild("Selected");
  place(m, {0, 0}, {1, 1}, {0, 0}, {18, 18});
  image(m, kInk, (size + 18) * 0.5f);
  m.setActive(false);
  marks.push_back(m.ref());
  auto& b = holder.addChild("Button");
  b.add<RectTransform>().fill();
  image(b, color, size * 0.5f);
  b.add<Button>();
  return b;
}

}  // namespace content
