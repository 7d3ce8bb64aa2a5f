/*
 * Each update turns value / maxValue into the right anchor of the fill's rectangle, and rewrites
 * the caption when both it and a caption function are set.
 */
#include "engine/scene/ui/ProgressBar.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/scene/ui/RectTransform.h"

namespace engine {

namespace {
const FieldTable<ProgressBar> fieldTable = {
    {"value", &ProgressBar::value},
    {"maxValue", &ProgressBar::maxValue},
};
}  // namespace

void ProgressBar::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

void ProgressBar::update() {
  // A maxValue of 0 or less shows an empty bar instead of dividing; 150 of 100 is held at 1.
  float f = maxValue > 0 ? std::clamp(value / maxValue, 0.0f, 1.0f) : 0.0f;
  if (auto img = fill.get())
    if (auto rt = img->object().get<RectTransform>()) rt->anchorMax.x = f;
  if (auto c = caption.get(); c && captionFunction) c->text = captionFunction(value, maxValue);
}

}  // namespace engine
