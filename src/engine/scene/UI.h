#pragma once
// The UI toolkit: anchored rectangles on a screen-space canvas with a
// portrait reference resolution, images, text with <size=N> markup,
// buttons, input fields, a progress bar and scroll views with a grid.
// One component a header under ui/; this header brings them all, with the
// frame's UI pass.
#include "engine/core/Math.h"
#include "engine/scene/Render.h"
#include "engine/scene/ui/Button.h"
#include "engine/scene/ui/Canvas.h"
#include "engine/scene/ui/Graphic.h"
#include "engine/scene/ui/GridLayout.h"
#include "engine/scene/ui/Image.h"
#include "engine/scene/ui/InputField.h"
#include "engine/scene/ui/ProgressBar.h"
#include "engine/scene/ui/RectTransform.h"
#include "engine/scene/ui/ScrollView.h"
#include "engine/scene/ui/Selectable.h"
#include "engine/scene/ui/Text.h"

namespace engine {

class Engine;
class Object;

// The UI pass of the frame: pointer over buttons, fields and scroll views.
// Returns true when the UI took the pointer this frame.
bool processUiPointer(Engine& engine);
// The topmost active UI object under a screen point that catches the pointer.
Object* uiHitTest(Engine& engine, Vec2 screenPx);
// The frame's layout pass: places the active rectangles under every enabled
// canvas, visiting only those, and placing again only those whose anchors,
// pivot, position, size, parent rectangle or grid place changed since they
// were last placed (and the screen, through the canvas's own rectangle).
void layoutUi(Engine& engine);
// A full layout from scratch under a canvas (Canvas::layout): the rectangles
// of `parent`'s children and all below them, hidden ones too, grids and
// scroll views included.
void layoutUiChildren(Object& parent, Vec2 parentMin, Vec2 parentSize, Vec2 parentPivotPos);
// A UI object's rectangle on the screen (top-left origin). A hidden one, or
// one shown since the last layout pass, is worked out from its parents.
Rect uiScreenRect(Engine& engine, const Object& o);

}  // namespace engine
