#pragma once
// A selector of the designer: a swatch button with its highlight mark
// ("Selected", hidden) behind it.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace content {

// Returns the button; the mark goes onto `marks`, where UIHandler shows the
// chosen one. A round swatch of `size` across.
engine::Object& swatch(engine::Object& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                       float size, engine::Vec4 color, std::vector<engine::Ref<engine::Object>>& marks);
// A rounded card of `size`, for a selector with a picture and a caption on it.
engine::Object& swatch(engine::Object& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                       engine::Vec2 size, float cornerRadius, engine::Vec4 color,
                       std::vector<engine::Ref<engine::Object>>& marks);

}  // namespace content
