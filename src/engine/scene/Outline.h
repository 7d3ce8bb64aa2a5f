#pragma once
// Closed outlines made of lines and curves, flattened to polygons, and what
// shapes are checked and filled with: inside tests, distances, crossings,
// rounded corners, an inward offset and lattice points that keep clear of
// the edge. Points are x right, y up.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

using Polygon = std::vector<Vec2>;

// A closed path from a start point: each call adds a piece from where the
// path stands; the last piece returns to the start by itself.
class Path {
 public:
  explicit Path(Vec2 start) : start_(start), at_(start) {}
  Path& lineTo(Vec2 p);
  Path& quadTo(Vec2 control, Vec2 p);
  Path& cubicTo(Vec2 control1, Vec2 control2, Vec2 p);
  // Around `centre` from the current point, counter-clockwise for positive degrees.
  Path& arcAround(Vec2 centre, float degrees);
  Vec2 current() const { return at_; }

  // The polygon: each curve cut into straight pieces no further than
  // `tolerance` from it; repeated points (and the closing one) left out.
  Polygon flatten(float tolerance = 0.5f) const;

 private:
  enum class Kind { Line, Quad, Cubic, Arc };
  struct Piece {
    Kind kind;
    Vec2 from, c1, c2, to;  // an arc keeps its centre in c1 and its sweep (radians) in c2.x
  };
  Vec2 start_, at_;
  std::vector<Piece> pieces_;
};

// The enclosed area, positive for a counter-clockwise polygon.
float polygonArea(const Polygon& p);
// Even-odd rule; a point on the edge may go either way.
bool contains(const Polygon& p, Vec2 q);
// The distance from q to the nearest point of the polygon's edge.
float distanceToEdge(const Polygon& p, Vec2 q);
// Whether any two edges that do not follow each other meet, or two that do
// fold back onto each other; fewer than three points, or no area, count too.
bool selfIntersects(const Polygon& p);

// Every corner that turns by more than `minTurnDegrees` rounded off with a
// curve whose ends lie `radius`-ish along its sides (less where a side is
// short), tangent to both sides.
Polygon roundCorners(const Polygon& p, float radius, float minTurnDegrees = 25.0f, float tolerance = 0.5f);

// Each point moved `distance` inward along the bisector of its corner
// (outward for a negative distance), for the inner line of a rounded rim.
// Any winding.
Polygon offsetInward(const Polygon& p, float distance);

// Points of a lattice of `pitch` whose distance to the edge is at least
// `clearance`, inside the polygon, row by row from the top. A hexagonal
// lattice staggers every other row by half a pitch, rows pitch * sqrt(3)/2
// apart; a square one lines them up. The lattice is shifted to hold as many
// points as it can, and of equal counts the one that lies most evenly about
// the polygon's middle.
enum class Lattice { Hexagonal, Square };
struct LatticePoint {
  Vec2 p;
  int row = 0;
};
std::vector<LatticePoint> latticeInside(const Polygon& p, float pitch, float clearance, Lattice lattice);

// Points on rings about `centre`, the first `firstRadius` out (a pitch
// when 0) and each next a pitch further, points on a ring at least a pitch
// apart; each ring turned to hold the most points that keep `clearance`
// from the edge, its count a multiple of `symmetry` (1: any). The centre
// itself is ring 0 when the first ring leaves room for it; `row` counts
// the rings outward.
std::vector<LatticePoint> ringsInside(const Polygon& p, Vec2 centre, float pitch, float clearance, int symmetry = 1,
                                      float firstRadius = 0);

}  // namespace engine
