#pragma once
// One frame's drawing as plain data, made from the engine's frame lists
// without a window: the world's mesh instances, then every canvas in
// hierarchy order as runs of UI quads and of the 3D objects placed under UI
// elements (drawn in place, so hiding a screen hides its toys), each run with
// the clip rectangle of the scroll views it lies in. A back end only submits
// it; tests read it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"

namespace engine {

class Engine;
class Object;

// Pointers into the scene's resources stay valid until the scene changes,
// that is, for the drawing of the frame the list was made in.

// A shown mesh renderer.
struct MeshDraw {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;  // none: the look below is the "missing" one
  Mat4 model{1.0f};                    // local to world
  Vec4 color{1.0f};
  const Texture* texture = nullptr;
  float gloss = 0.6f;
  Shading shading = Shading::Silicone;
  uint16_t layer = 0;              // 0: the world; n: the n-th canvas drawn
  int32_t clip = -1;               // in DrawList::clips; -1: none
  const Object* object = nullptr;  // the renderer's object
};

// A text as the back end sets it in type: its runs, each with its size.
struct TextRunDraw {
  uint32_t offset = 0, length = 0;  // in DrawList::chars
  float pixelSize = 0.0f;           // screen pixels
};
struct TextDraw {
  uint32_t source = 0, sourceLength = 0;  // the text as written, markup and all (in chars)
  uint32_t firstRun = 0, runCount = 0;    // in DrawList::textRuns
  float fontSize = 0.0f;                  // canvas pixels
  float scale = 1.0f;                     // screen pixels per canvas pixel
  float minScale = 1.0f;                  // below 1: shrinks to fit its rectangle, down to this
  int boxHeight = 0;                      // its rectangle's height in whole screen pixels
  bool bold = false;
  TextAlign align = TextAlign::Center;
};

// A UI rectangle: an image, or a text set inside it.
struct QuadDraw {
  Rect rect;  // screen pixels, origin at the top left
  Vec4 color{1.0f};
  float cornerRadius = 0.0f;         // screen pixels
  const Texture* texture = nullptr;  // none: plain colour
  Vec2 uv0{0.0f}, uv1{1.0f};         // the sprite's part of it, v = 0 at the top
  int32_t text = -1;                 // in DrawList::texts: a text in place of an image
  uint16_t layer = 1;
  int32_t clip = -1;
  const Object* object = nullptr;
};

// A stretch of the drawing order: consecutive meshes or quads of one layer
// under one clip. The meshes of one run draw over everything before them.
struct DrawRun {
  enum Kind : uint8_t { Meshes, Quads };
  Kind kind = Meshes;
  uint16_t layer = 0;
  int32_t clip = -1;
  uint32_t first = 0, count = 0;  // in meshes or quads
};

struct DrawList {
  Vec2 screen{1.0f};  // pixels
  // The main camera's view; with none, nothing 3D is listed.
  bool hasCamera = false;
  Mat4 viewProjection{1.0f};
  Vec3 cameraPosition{0.0f};
  Vec3 clearColor{0.93f, 0.9f, 0.96f};

  std::vector<MeshDraw> meshes;
  std::vector<QuadDraw> quads;
  std::vector<TextDraw> texts;
  std::vector<TextRunDraw> textRuns;
  std::string chars;          // every text's characters
  std::vector<Rect> clips;    // screen pixels; a nested view's is already cut to its parents'
  std::vector<DrawRun> runs;  // the order of drawing: the world first, then each canvas

  std::string_view source(const TextDraw& t) const { return {chars.data() + t.source, t.sourceLength}; }
  std::string_view text(const TextRunDraw& r) const { return {chars.data() + r.offset, r.length}; }
  void clear();
};

// Fills `out` with this frame's drawing, reusing its storage. Runs from the
// frame lists (Engine::frameCache): nothing walks the tree unless the
// hierarchy changed since the last build.
void buildDrawList(Engine& engine, DrawList& out);

}  // namespace engine
