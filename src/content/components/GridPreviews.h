#pragma once
// The toy likenesses on the cards of a scrolled grid, made when a card
// first comes into the view and hidden while it is out of it: a grid of
// every toy then costs the start only the cards in sight, and its frames
// only the toys on the screen. A likeness is made again in the colour look
// the player switches to.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene/ui/RectTransform.h"

namespace content {

class GridPreviews : public engine::Component {
 public:
  POPIT_COMPONENT(GridPreviews)
  void update() override;

  struct Card {
    engine::Ref<engine::Object> card;
    // The card's child that holds the likeness, in its place among the
    // card's children (drawn above the card, below its name).
    engine::Ref<engine::Object> holder;
    // Fills the holder, once.
    std::function<void(engine::Object& holder)> make;
    bool made = false;
    // The colour look it was made in.
    bool safeColours = false;
  };
  // The view the cards scroll in.
  engine::Ref<engine::RectTransform> view;
  // At most this many likenesses are made in one frame (0: every card in
  // view at once): a grid that first shows under a cover spreads their
  // making over the frames before it is seen, none of them long.
  int madePerFrame = 0;
  std::vector<Card> cards;
  // Cards that others make and remove (the gallery's entries): each child of
  // `grid` holds its likeness, ready made, in its child `holderName`, which
  // is only shown while the card is in view.
  engine::Ref<engine::Object> grid;
  std::string holderName;
};

}  // namespace content
