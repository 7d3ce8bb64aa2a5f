#pragma once
// The UI toolkit: anchored rectangles on a screen-space canvas with a
// portrait reference resolution, images, text with <size=N> markup,
// buttons, input fields, a progress bar and scroll views with a grid.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Render.h"

namespace engine {

class Engine;
class Object;

// Canvas pixels: the reference is 1080 x 1920, origin at the bottom left,
// y up (as layout is written); screen rectangles are converted for scripts.
class RectTransform : public Component {
 public:
  POPIT_COMPONENT(RectTransform)
  void inspect(Inspector& out) const override;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Stretches over the whole parent.
  void fill() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }

  // Laid out by the canvas each frame: the rectangle in canvas pixels.
  Vec2 rectMin{0.0f}, rectSize{0.0f};
};

class Canvas : public Component {
 public:
  POPIT_COMPONENT(Canvas)
  Canvas() { roles_ |= kCanvasRole; }
  void inspect(Inspector& out) const override;
  void awake() override;
  void onDestroy() override;

  Vec2 referenceResolution{1080.0f, 1920.0f};
  // Distance from the camera of the plane the canvas lies in; 3D objects
  // under UI elements are placed relative to it.
  float planeDistance = 10.0f;

  // Canvas pixels per screen pixel and the canvas size for a screen.
  float scaleFor(Vec2 screen) const;
  Vec2 sizeFor(Vec2 screen) const;
  // Lays out every rectangle and places the canvas in front of the camera.
  void layout(Vec2 screen);
  // A rectangle of canvas pixels as a screen rectangle (top-left origin).
  Rect toScreen(Vec2 min, Vec2 size, Vec2 screen) const;

  static Canvas* main();
};

// Shared by everything drawn on the canvas.
class Graphic : public Component {
 public:
  void inspect(Inspector& out) const override;
  Vec4 color{1.0f};
  // Catches the pointer: what lies beneath gets nothing.
  bool raycastTarget = false;
};

class Image : public Graphic {
 public:
  POPIT_COMPONENT(Image)
  Image() { roles_ |= kImageRole; }
  void inspect(Inspector& out) const override;
  std::shared_ptr<Sprite> sprite;
  float cornerRadius = 0.0f;  // canvas pixels, for rounded panels
  bool preserveAspect = false;
};

enum class TextAlign { Left, Center, Right };

// A run of text with its own size, from the inline <size=N>...</size> markup.
struct TextRun {
  std::string text;
  float size;
};
std::vector<TextRun> parseSizeMarkup(const std::string& text, float baseSize);
// The text without its markup.
std::string plainText(const std::string& text);

class Text : public Graphic {
 public:
  POPIT_COMPONENT(Text)
  Text() { roles_ |= kTextRole; }
  void inspect(Inspector& out) const override;
  std::string text;
  float fontSize = 48.0f;
  TextAlign align = TextAlign::Center;
  bool bold = false;

  // The runs of `text`, parsed again only after text or fontSize change,
  // since a label is drawn every frame and rarely changes.
  const std::vector<TextRun>& runs() const;

 private:
  mutable std::string parsedText_;
  mutable float parsedSize_ = -1.0f;
  mutable std::vector<TextRun> runs_;
};

class Selectable : public Component {
 public:
  void inspect(Inspector& out) const override;
  bool interactable = true;
};

class Button : public Selectable {
 public:
  POPIT_COMPONENT(Button)
  void inspect(Inspector& out) const override;
  Event<> onClick;
};

class InputField : public Selectable {
 public:
  POPIT_COMPONENT(InputField)
  void inspect(Inspector& out) const override;
  void update() override;

  const std::string& text() const { return text_; }
  // Sets the text and fires onValueChanged when it changes.
  void setText(const std::string& t);
  int characterLimit = 0;  // 0: none
  bool focused = false;
  Event<const std::string&> onValueChanged;
  Ref<Text> textComponent;         // shows the text
  Ref<Text> placeholder;           // shown while empty

 private:
  std::string text_;
};

// A bar with a value and a replaceable caption.
class ProgressBar : public Component {
 public:
  POPIT_COMPONENT(ProgressBar)
  void inspect(Inspector& out) const override;
  void update() override;

  float value = 0.0f;
  float maxValue = 1.0f;
  Ref<Image> fill;    // its width follows value / maxValue
  Ref<Text> caption;  // written from the caption function each frame
  std::function<std::string(float value, float maxValue)> captionFunction;
};

// Lays its children out in rows of cells, top left first.
class GridLayout : public Component {
 public:
  POPIT_COMPONENT(GridLayout)
  void inspect(Inspector& out) const override;
  Vec2 cellSize{300.0f, 300.0f};
  Vec2 spacing{20.0f, 20.0f};
  int columns = 3;
  float padding = 20.0f;
  // Sizes the rectangle to hold every child (for a scroll view's content).
  bool fitHeight = true;
};

// A vertically scrolled view: dragging moves its content.
class ScrollView : public Component {
 public:
  POPIT_COMPONENT(ScrollView)
  ScrollView() { roles_ |= kScrollRole; }
  void inspect(Inspector& out) const override;
  Ref<RectTransform> content;
  float scroll = 0.0f;  // canvas pixels from the top
};

// The UI pass of the frame: pointer over buttons, fields and scroll views.
// Returns true when the UI took the pointer this frame.
bool processUiPointer(Engine& engine);
// The topmost active UI object under a screen point that catches the pointer.
Object* uiHitTest(Engine& engine, Vec2 screenPx);
// A UI object's rectangle on the screen (top-left origin).
Rect uiScreenRect(Engine& engine, const Object& o);

}  // namespace engine
