/*
 * Makes a rounded button in one call and lets further operations be bound to its click afterwards.
 */
#include "content/widgets/Buttons.h"

#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"
#include "engine/core/Log.h"
#include "engine/scene/UI.h"

namespace content {

using namespace engine;

Object& button(Object& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 pos, Vec2 size,
               Vec4 color, float fontSize, ButtonSound sound) {
  auto& b = parent.addChild(name);
  placeAt(b, anchor, pos, size);
  // Half the height as radius makes the ends full half circles.
  image(b, color, size.y * 0.5f);
  auto& click = b.add<Button>().onClick;
  // Bound at creation, so the tick comes ahead of whatever onPress adds later.
  if (sound == ButtonSound::Tick) bindOperation(click, "SoundHandler.PlayBtnSound");
  if (!caption.empty()) {
    // The caption keeps half the rounded end clear on either side, so no
    // word runs into the button's edge.
    auto& l = b.addChild("Label");
    // A 300 by 140 button leaves its caption 230, with 35 clear on either side.
    place(l, {0, 0}, {1, 1}, {0, 0}, {-size.y * 0.5f, 0});
    label(l, caption, fontSize, kButtonInk, true);
  }
  return b;
}

bool onPress(Object& buttonObject, const std::string& operation, OperationTarget target, OperationArg arg) {
  auto* b = buttonObject.get<Button>();
  // Without a Button nothing is bound, and the caller learns it from the log and the false result.
  if (!b) {
    debugLog("cannot bind \"" + operation + "\": " + buttonObject.path() + " has no Button");
    return false;
  }
  return bindOperation(b->onClick, operation, std::move(target), std::move(arg));
}

}  // namespace content
