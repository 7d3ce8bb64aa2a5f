#pragma once
// The game's colours: soft pastels with a dark plum ink.
#include "engine/core/Math.h"

namespace content {

inline const engine::Vec4 kInk{0.29f, 0.21f, 0.40f, 1};
// Soft ink still reads at 4.5:1 on the light cards and backdrops.
inline const engine::Vec4 kInkSoft{0.42f, 0.35f, 0.53f, 1};
// Captions on the pastel buttons: white on them would not read.
inline const engine::Vec4 kButtonInk{0.20f, 0.14f, 0.28f, 1};
// A name or a title in colour on a light card.
inline const engine::Vec4 kDeepPink{0.80f, 0.25f, 0.50f, 1};
inline const engine::Vec4 kWhite{1, 1, 1, 1};
inline const engine::Vec4 kCard{1.0f, 0.98f, 1.0f, 1.0f};
inline const engine::Vec4 kLavender{0.64f, 0.53f, 0.93f, 1};
inline const engine::Vec4 kPink{0.97f, 0.55f, 0.70f, 1};
inline const engine::Vec4 kMint{0.40f, 0.78f, 0.66f, 1};
inline const engine::Vec4 kPeach{0.99f, 0.66f, 0.48f, 1};
inline const engine::Vec4 kSky{0.47f, 0.67f, 0.97f, 1};
// The only entry with an alpha below 1, so what lies behind a panel painted with it still shows
// through.
inline const engine::Vec4 kDim{0.20f, 0.14f, 0.30f, 0.55f};

}  // namespace content
