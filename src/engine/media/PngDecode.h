#pragma once
// A fast path for the PNGs phones hold most (8-bit RGB or RGBA, not
// interlaced): inflate with libdeflate, which is about twice as quick as
// zlib, and undo the row filters here. Anything else is left to the general
// decoder.
#include <string_view>

#include "engine/core/Media.h"

namespace engine {

// Fills `out` (size and pixels, top row first) and answers true; answers
// false for any PNG outside the fast path, over `maxSide` on a side, or
// damaged, so that the caller's general decoder decides and explains.
bool decodePngFast(std::string_view bytes, int maxSide, Texture& out);

}  // namespace engine
