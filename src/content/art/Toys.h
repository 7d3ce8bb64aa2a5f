#pragma once
// The built-in toys. A shape description (tray outline and bubble places)
// is the one source of each toy: the playable template and the menu's
// small preview are both built from it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/scene/Outline.h"
#include "engine/scene/Render.h"

namespace content {

// How a toy's rows (or rings) are coloured.
enum class Theme { RainbowRows, Pastel, Neon, TieDye, TwoTone };

struct ToyShape {
  std::string name;
  // The tray's outline in canvas pixels, +y up, counter-clockwise, about
  // the toy's centre, in the toy's own x (a toy shows its front turned half
  // a turn, so the player sees it mirrored).
  engine::Polygon outline;
  float width = 0, height = 0;  // the outline's bounds
  float bubbleRadius = 70;
  std::vector<engine::Vec2> bubbles;    // centres, canvas pixels, +y up; a bubble's slot is its place here
  std::vector<int> rowOf;               // colour row (or ring) of each bubble
  std::vector<engine::Vec4> rowColors;  // one per row
  engine::Vec4 trayColor{1, 1, 1, 1};
  engine::Vec4 cardColor{1, 1, 1, 1};  // the designer's card behind it
  Theme theme = Theme::RainbowRows;
  int difficulty = 0;  // the adventure plays harder toys later
};

// Tray and ring measures every toy shares, canvas pixels.
constexpr float kTrayThickness = 56.0f;
constexpr float kRingReach = 16.0f;  // how far a bubble's ring reaches past the dome
// The least room between a ring and the tray's flat face's edge.
constexpr float kBubbleMargin = 3.0f;
// A bubble at least this wide is a finger's target on a phone: 120 canvas
// pixels of 1080 across a screen about 64 mm wide is 7 mm.
constexpr float kFingerBubbleRadius = 60.0f;
// What a toy may take of the play screen, canvas pixels.
constexpr float kMaxToyWidth = 1040.0f, kMaxToyHeight = 1010.0f;

// How far a bubble's centre must stay from the outline: its ring, then the
// tray's rounded edge, then the margin.
inline float bubbleClearance(float bubbleRadius) {
  return bubbleRadius + kRingReach + 0.5f * kTrayThickness + kBubbleMargin;
}

// Every built-in toy. The first three (square 4x4, a 3-4-3 hexagon, a round
// tray) keep their places and bubble order: saved toys name their shape by
// place and paint their parts by slot.
const std::vector<ToyShape>& toyShapes();
// The same, laid out anew (toyShapes() keeps one copy for the run).
std::vector<ToyShape> makeToyShapes();
// Lays out the next shape of the run's copy ahead of its first use (the
// loading scene does, a few a frame); false once all are there.
bool layOutNextToyShape();

// The name of a shape's card object: its name without spaces, so a script
// can name the path ("Shapes/List/Grid/IceCream").
std::string cardName(const ToyShape& shape);

// A toy's meshes, made anew: the tray with a hole under every bubble, the
// faces of the bubbles and their rings.
struct ToyMeshes {
  std::shared_ptr<engine::Mesh> body, front, frontPressed, back, backPressed, ring, ringBack;
};
ToyMeshes makeToyMeshes(const ToyShape& shape);

// Fills `root` with a playable toy: AllPopChecker and flip animator on the
// root, every bubble with its PopCheck, four faces, rings, collider and
// detector, and the part-reference getters in slot order.
void fillPlayableToy(engine::Object& root, const ToyShape& shape);
// The toy in the colour-safe look: its rows in six colours that stay apart
// under the common colour-vision deficiencies (by lightness as well as hue)
// on a dark tray every one of them stands out from. A player's choice
// (ComfortSettings), taken by each built-in toy put on the play screen.
ToyShape safeColoured(const ToyShape& shape);
std::shared_ptr<engine::Template> playableTemplate(const ToyShape& shape);

// The designer's copy of a shape: AllCreatingPops with model number
// `model`, the flip animator and an audio source on the root, the body
// first, then per slot a CreatePop with its four painted parts.
std::shared_ptr<engine::Template> creationTemplate(const ToyShape& shape, int model);

// A gallery entry of a shape: play and delete buttons, name, background
// picture and the small toy with its part references.
std::shared_ptr<engine::Template> galleryTemplate(const ToyShape& shape);

// Meshes only, for the menu cards: nothing to press, and only what faces
// the player (the body, raised bubbles and front rings).
void fillToyPreview(engine::Object& root, const ToyShape& shape);

engine::Vec4 hsv(float h, float s, float v);

}  // namespace content
