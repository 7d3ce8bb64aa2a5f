#include "content/widgets/ToyPreview.h"

#include <algorithm>

namespace content {

using namespace engine;

Object& toyPreview(Object& card, const ToyShape& shape, float size, float lift) {
  auto& holder = card.addChild("Preview");
  holder.transform.localPosition = {0, lift, 0};
  holder.transform.localScale = Vec3(size / std::max(shape.width, shape.height));
  auto& toy = holder.addChild("Toy");
  fillToyPreview(toy, shape);
  toy.transform.setLocalEulerAngles({-18, 180 + 14, 0});
  return holder;
}

}  // namespace content
