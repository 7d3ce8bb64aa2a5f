#pragma once
// A built-in toy's small likeness on a card or a button: its meshes only,
// tilted a little to show off the domes, nothing to press.
#include "content/art/Toys.h"
#include "engine/core/Object.h"

namespace content {

// Adds "Preview" (holding "Toy") to `card`: the toy's larger side `size`
// canvas pixels across, its centre `lift` pixels above the card's.
engine::Object& toyPreview(engine::Object& card, const ToyShape& shape, float size, float lift);

// The same in two steps: the empty "Preview" in its place now, and its
// "Toy" when it is first shown.
engine::Object& toyPreviewHolder(engine::Object& card, const ToyShape& shape, float size, float lift);
void fillToyPreviewHolder(engine::Object& holder, const ToyShape& shape);

}  // namespace content
