#pragma once
// Buttons: a rounded one with a caption, and the binding of a button to a
// registered operation.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Operations.h"

namespace content {

// Whether a press ticks (SoundHandler.PlayBtnSound) before its own bindings,
// or is bound to an operation that plays the button sound itself, which
// would otherwise sound twice at once.
enum class ButtonSound { Tick, FromOperation };

engine::Object& button(engine::Object& parent, const std::string& name, const std::string& caption, engine::Vec2 anchor,
                       engine::Vec2 pos, engine::Vec2 size, engine::Vec4 color, float fontSize = 60,
                       ButtonSound sound = ButtonSound::Tick);

// Binds the Button on `buttonObject` to a registered operation, after the
// bindings it has; no target means the class's Instance.
bool onPress(engine::Object& buttonObject, const std::string& operation, engine::OperationTarget target = {},
             engine::OperationArg arg = {});

}  // namespace content
