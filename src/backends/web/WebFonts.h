#pragma once
// The fonts of the scripts beside the Latin one, which the page does not
// carry in its first download: each pack (engine/media/FontMetrics.h) is
// fetched from the site's fonts/ folder the first time a language or a typed
// name needs it, and not before the first screen is shown.
#include <functional>

namespace backends::web {

// Tells the engine's fonts which packs can come; `arrived` runs once a pack's
// fonts are in use (the labels are set again at the next drawn frame).
void installFontPacks(std::function<void()> arrived);
// The first screen is up: the packs asked for so far are fetched now.
void firstScreenShown();

}  // namespace backends::web
