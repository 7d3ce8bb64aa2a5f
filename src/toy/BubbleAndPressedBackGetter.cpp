/*
 * Shows the back bubbles, raised and pressed, to the inspector by name.
 */
#include "toy/BubbleAndPressedBackGetter.h"

#include "platform/Inspect.h"

void BubbleAndPressedBackGetter::inspect(engine::Inspector& out) const {
  out.field("BubbleBack", BubbleBack);
  out.field("BubbleBackPressed", BubbleBackPressed);
}
