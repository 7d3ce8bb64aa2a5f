#pragma once
// A selector of the designer: a round swatch button with its highlight
// mark ("Selected", hidden) behind it.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace content {

// Returns the button; the mark goes onto `marks`, where UIHandler shows the
// chosen one.
engine::Object& swatch(engine::Object& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                       float size, engine::Vec4 color, std::vector<engine::Ref<engine::Object>>& marks);

}  // namespace content
