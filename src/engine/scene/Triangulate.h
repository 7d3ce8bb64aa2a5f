#pragma once
// Triangles filling a polygon with holes, for the flat faces of meshes: a
// tray with a hole under every bubble. Each hole is joined to the outline
// by a bridge (D. Eberly, "Triangulation by Ear Clipping"), and the one
// polygon that makes is cut into ears. Meant for a few hundred points, once.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Points are numbered outline first, then each hole's in turn; either may run
// either way round. Holes lie inside the outline and apart from each other.
// Triangles come back counter-clockwise (x right, y up).
std::vector<uint32_t> triangulate(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes = {});

}  // namespace engine
