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

namespace content {

struct ToyShape {
  std::string name;
  float width = 0, height = 0, cornerRadius = 0;  // tray, canvas pixels
  float bubbleRadius = 70;
  std::vector<engine::Vec2> bubbles;  // centres, canvas pixels, +y up
  std::vector<int> rowOf;             // colour row of each bubble
  float hueStart = 0, hueSpan = 300;  // rainbow over the rows
  engine::Vec4 trayColor{1, 1, 1, 1};
};

// Square 4x4, a 3-4-3 hexagon and a round tray, in menu order.
const std::vector<ToyShape>& toyShapes();

// Fills `root` with a playable toy: AllPopChecker and flip animator on the
// root, every bubble with its PopCheck, four faces, rings, collider and
// detector, and the part-reference getters in slot order.
void fillPlayableToy(engine::Object& root, const ToyShape& shape);
std::shared_ptr<engine::Template> playableTemplate(const ToyShape& shape);

// The designer's copy of a shape: AllCreatingPops with model number
// `model`, the flip animator and an audio source on the root, the body
// first, then per slot a CreatePop with its four painted parts.
std::shared_ptr<engine::Template> creationTemplate(const ToyShape& shape, int model);

// A gallery entry of a shape: play and delete buttons, name, background
// picture and the small toy with its part references.
std::shared_ptr<engine::Template> galleryTemplate(const ToyShape& shape);

// Meshes only, for the menu cards: nothing to press.
void fillToyPreview(engine::Object& root, const ToyShape& shape);

engine::Vec4 hsv(float h, float s, float v);

}  // namespace content
