#pragma once
// An appearance list ("3?0?12?": one material index per slot, each followed
// by "?") split, parsed and painted onto a part group's renderers. Shared by
// the relax controller's and the gallery's painting of saved toys.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Render.h"

namespace game {

using RendererList = std::vector<engine::Ref<engine::MeshRenderer>>;

// Split at every "?", keep empty items, drop the last item; each taken item
// is a decimal 32-bit integer (white space around it and a leading sign
// allowed), anything else 0.
std::vector<int32_t> ParseAppearanceList(const std::string& database_string);

// Renderer i of `first`, then renderer i of `second` (when given), gets the
// catalogue material of item i. Renderers past the list keep their material;
// items past an array are ignored (no array is read past its end).
void PaintAppearanceList(const std::string& database_string, const RendererList& first,
                         const RendererList* second = nullptr);

}  // namespace game
