#include "content/screens/Gallery.h"

#include "content/components/EmptyHint.h"
#include "content/components/GridPreviews.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"
#include "engine/scene/UI.h"
#include "game/creation/MyPopItAll.h"

namespace content {

using namespace engine;
using namespace game;

namespace {
constexpr float kGridTop = 250;     // under the title
constexpr float kGridBottom = 250;  // above Back
constexpr float kGridMargin = 20;   // at either side
}  // namespace

Object& buildGallery(Object& menu, const std::vector<ToyShape>& shapes) {
  auto& panel = fillNode(menu, "Gallery", false);
  image(panel, {0.97f, 0.93f, 0.99f, 1}, 0, true);
  textAt(panel, "Title", "My Toys", {0.5f, 1}, {0, -150}, {900, 140}, 96, kInk, true);
  auto& empty = textAt(panel, "Empty", "Toys you design show up here.", {0.5f, 0.5f}, {0, 0}, {900, 100}, 46, kInkSoft);
  // The cards scroll in a grid like the menu's toys, three to a row (more on a wider screen), from
  // under the title down to Back; the last row shown only peeks in.
  auto& view = panel.addChild("Scroll");
  place(view, {0, 0}, {1, 1}, {0, -kGridTop}, {-2 * kGridMargin, -(kGridTop + kGridBottom)}, {0.5f, 1});
  auto& sv = view.add<ScrollView>();
  auto& content = view.addChild("Content");
  auto& crt = place(content, {0, 1}, {1, 1}, {0, 0}, {0, 400}, {0.5f, 1});
  auto& grid = content.add<GridLayout>();
  grid.cellSize = {320, 380};
  grid.spacing = {20, 20};
  grid.columns = 3;
  grid.minCellWidth = kMinCardWidth;
  grid.padding = 10;
  sv.content = refOf(&crt);
  // The toys of the cards out of sight are not drawn.
  auto& previews = view.add<GridPreviews>();
  previews.view = refOf(view.get<RectTransform>());
  previews.grid = content.ref();
  previews.holderName = "Toy";
  auto& all = content.add<MyPopItAll>();
  for (const auto& shape : shapes) all.All_Models.push_back(galleryTemplate(shape));
  auto& hint = panel.add<EmptyHint>();
  hint.list = content.ref();
  hint.hint = empty.ref();
  auto& close = button(panel, "Close", "Back", {0.5f, 0}, {0, 150}, {420, 140}, kLavender, 56);
  onPress(close, "UIHandler.DeactivateThisPanel", kInstance, panel.ref());
  return panel;
}

}  // namespace content
