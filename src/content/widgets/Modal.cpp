/*
 * Builds a switched-off panel whose dim image takes the presses outside the card.
 */
#include "content/widgets/Modal.h"

#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"

namespace content {

using namespace engine;

Modal modal(Object& parent, const std::string& name, Vec2 cardSize) {
  auto& panel = fillNode(parent, name, false);
  image(panel, kDim, 0, true);
  auto& card = panel.addChild("Card");
  // A 900 wide card stays 900 on a 1080 canvas and becomes 1125 on a 1620 one.
  widenWithTheScreen(placeAt(card, {0.5f, 0.5f}, {0, 0}, cardSize));
  image(card, kCard, 64, true);
  return {&panel, &card};
}

}  // namespace content
