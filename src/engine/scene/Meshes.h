#pragma once
// Procedural meshes for the toys, the screens and the tests: a rounded tray,
// raised and pressed-in bubbles, the ring around a bubble, a box and a quad.
//
// Conventions: a toy's front faces local +z (a toy turned to yaw 180 shows
// its front to a camera looking along +z); Facing::Back builds the same
// shape turned half a turn about y, for the back face. Triangles are wound
// so that cross(b - a, c - a) points out of the surface, normals are smooth
// wherever the surface is, and uv (0, 0) is the top left of a texture as the
// surface is seen from its own side.
#include <memory>
#include <vector>

#include "engine/scene/Render.h"

namespace engine {

enum class Facing { Front, Back };

struct TrayShape {
  float width = 4.0f;         // x
  float height = 4.0f;        // y
  float thickness = 0.3f;     // z, centred on z = 0
  float cornerRadius = 0.6f;  // of the outline; half the smaller side makes a stadium or a disc
  int cornerSegments = 10;    // per quarter turn of a corner
  int edgeSegments = 8;       // around the rounded edge, from the back face to the front
  // Holes through both faces, centred at these (x, y): regular polygons of
  // holeSegments corners on a circle of holeRadius, where pressed bubbles
  // sink into the slab. The bubbles' own meshes must cover them.
  std::vector<Vec2> holes{};
  float holeRadius = 0.0f;
  int holeSegments = 24;
  // An outline of any shape in place of the rounded rectangle (width,
  // height and corners then come from it): a simple closed polygon, either
  // way round, whose bends outward are no tighter than the edge's radius
  // (half the thickness), else the rounded edge folds.
  std::vector<Vec2> outline{};
};
// A slab with a rounded-rectangle (or the given) outline and a fully rounded edge.
std::shared_ptr<Mesh> makeTray(const TrayShape& shape = {});

// A raised bubble: its base circle of `radius` lies in z = 0 and it rises
// `height` toward the facing side; a full, slightly squared dome.
std::shared_ptr<Mesh> makeDome(float radius = 0.5f, float height = 0.3f, int segments = 24, int rings = 8,
                               Facing facing = Facing::Front);

// A pressed-in bubble of `radius`: a hollow sunk `depth` below z = 0, as
// into a tray's hole (TrayShape::holes), whose mouth (`mouth` of the radius,
// where a ring's inner foot comes down) leaves z = 0 flat and turns down over
// a rounded lip into a round floor; a flat collar outside the mouth closes
// the way to the hole's edge. Its vertices' occlusion falls toward the floor,
// and its hollowRadius is the mouth's, for the shadow cast inside.
std::shared_ptr<Mesh> makePressedDome(float radius = 0.5f, float depth = 0.25f, float mouth = 0.9f, int segments = 24,
                                      int rings = 10, Facing facing = Facing::Front);

// A soft ridge between two radii, leaving z = 0 tangentially and rising
// `height` at its crest.
std::shared_ptr<Mesh> makeRing(float innerRadius = 0.5f, float outerRadius = 0.62f, float height = 0.05f,
                               int segments = 32, int profileSegments = 6, Facing facing = Facing::Front);

// A box centred on the origin, with flat faces.
std::shared_ptr<Mesh> makeBox(Vec3 size = Vec3(1.0f));

// A quad in z = 0 centred on the origin, facing -z (toward a camera looking
// along +z), uv upright as that camera sees it.
std::shared_ptr<Mesh> makeQuad(Vec2 size = Vec2(1.0f));

}  // namespace engine
