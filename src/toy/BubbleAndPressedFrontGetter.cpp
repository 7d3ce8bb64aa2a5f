/*
 * Shows the front bubbles, raised and pressed, to the inspector by name.
 */
#include "toy/BubbleAndPressedFrontGetter.h"

#include "platform/Inspect.h"

void BubbleAndPressedFrontGetter::inspect(engine::Inspector& out) const {
  out.field("BubbleFront", BubbleFront);
  out.field("BubbleFrontPressed", BubbleFrontPressed);
}
