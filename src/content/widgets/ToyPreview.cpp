/*
 * Places a scaled holder on a card and fills it with the toy's meshes, at once or later.
 */
#include "content/widgets/ToyPreview.h"

#include <algorithm>

namespace content {

using namespace engine;

Object& toyPreviewHolder(Object& card, const ToyShape& shape, float size, float lift) {
  auto& holder = card.addChild("Preview");
  holder.transform.setLocalPosition({0, lift, 0});
  // The larger side sets the scale and must be above zero: a 4 by 2 shape at size 200 is scaled by
  // 50.
  holder.transform.setLocalScale(Vec3(size / std::max(shape.width, shape.height)));
  return holder;
}

void fillToyPreviewHolder(Object& holder, const ToyShape& shape) {
  auto& toy = holder.addChild("Toy");
  fillToyPreview(toy, shape);
  toy.transform.setLocalEulerAngles({-18, 180 + 14, 0});
}

Object& toyPreview(Object& card, const ToyShape& shape, float size, float lift) {
  auto& holder = toyPreviewHolder(card, shape, size, lift);
  fillToyPreviewHolder(holder, shape);
  return holder;
}

}  // namespace content
