/*
 * Puts a step's title at the top of its panel and adds Back and Next only where an operation is
 * named, both bound to the same target.
 */
#include "content/widgets/StepBar.h"

#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"

namespace content {

using namespace engine;

Object& stepBar(Object& panel, const std::string& title, const OperationTarget& target, const std::string& back,
                const std::string& next, const std::string& nextCaption, ButtonSound nextSound) {
  textAt(panel, "Step", title, {0.5f, 1}, {0, -60}, {900, 90}, 54, kInk, true);
  if (!back.empty()) {
    // Back and Next mirror each other: a centre 190 in and a width of 300 leave 40 at the side.
    auto& b = button(panel, "Back", "Back", {0, 0}, {190, 110}, {300, 140}, kLavender, 50);
    onPress(b, back, target);
  }
  if (!next.empty()) {
    auto& n = button(panel, "Next", nextCaption, {1, 0}, {-190, 110}, {300, 140}, kPink, 50, nextSound);
    onPress(n, next, target);
    return n;
  }
  return panel;
}

}  // namespace content
