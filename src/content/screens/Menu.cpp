#include "content/screens/Menu.h"

#include <cstdint>
#include <string>

#include "content/components/GridPreviews.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"
#include "content/widgets/ToyPreview.h"
#include "engine/core/Operations.h"
#include "engine/scene/UI.h"
#include "game/play/DefaultButtonPressed.h"

namespace content {

using namespace engine;
using namespace game;

namespace {
// The toy grid runs from under the titles down to the play buttons, which
// keep to the bottom of the screen: on a 9:16 phone that is two rows of
// cards and a glimpse of the third, and a taller phone shows more rows.
constexpr float kToyGridTop = 380;
constexpr float kToyGridBottom = 800;  // above the screen's bottom edge
constexpr float kGridMargin = 20;      // at either side

}  // namespace

Object& buildMenu(Object& canvas, const std::vector<ToyShape>& shapes) {
  auto& menu = fillNode(canvas, "Menu");
  // A little smaller than the room allows, to leave the settings button its corner.
  textAt(menu, "Title", "Pop It!", {0.5f, 1}, {0, -140}, {1000, 160}, 120, kInk, true);
  textAt(menu, "Subtitle", "press \xC2\xB7 flip \xC2\xB7 relax", {0.5f, 1}, {0, -250}, {1000, 70}, 46, kInkSoft);

  // Relax: every built-in toy on a card of its own, in a grid that scrolls;
  // the last row shown only peeks in, so the player sees there is more.
  textAt(menu, "RelaxTitle", "Relax", {0.5f, 1}, {0, -330}, {1000, 70}, 56, kInk, true);
  auto& toys = menu.addChild("Toys");
  // Across the whole screen: a wider one (a tablet's) fits more cards to a row.
  place(toys, {0, 0}, {1, 1}, {0, -kToyGridTop}, {-2 * kGridMargin, -(kToyGridTop + kToyGridBottom)}, {0.5f, 1});
  auto& sv = toys.add<ScrollView>();
  auto& grid = toys.addChild("Grid");
  auto& grt = place(grid, {0, 1}, {1, 1}, {0, 0}, {0, 400}, {0.5f, 1});
  auto& layout = grid.add<GridLayout>();
  layout.cellSize = {320, 320};
  layout.spacing = {20, 20};
  layout.columns = 3;
  layout.minCellWidth = kMinCardWidth;
  layout.padding = 10;
  sv.content = refOf(&grt);
  // The likenesses come as their cards come into view.
  auto& previews = toys.add<GridPreviews>();
  previews.view = refOf(toys.get<RectTransform>());
  // The menu first shows under the loading cover: one likeness a frame keeps
  // each of the cover's frames short (a phone's browser counts every long
  // one against the page); a row scrolled into view fills in three frames.
  previews.madePerFrame = 1;
  const Vec4 tints[3] = {{1.0f, 0.93f, 0.96f, 1}, {0.92f, 0.95f, 1.0f, 1}, {0.93f, 1.0f, 0.95f, 1}};
  for (size_t i = 0; i < shapes.size(); ++i) {
    auto& card = grid.addChild("Toy" + std::to_string(i));
    card.add<RectTransform>();
    image(card, tints[i % 3], 56);
    bindOperation(card.add<Button>().onClick, "SoundHandler.PlayBtnSound");
    onPress(card, "SoundHandler.PlayBgMusic");
    // The toy to play comes from DefaultButtonPressed's own listener.
    card.add<DefaultButtonPressed>().model_index = int32_t(i);
    previews.cards.push_back({card.ref(), toyPreviewHolder(card, shapes[i], 230.0f, 28.0f).ref(),
                              [shape = shapes[i]](Object& holder) { fillToyPreviewHolder(holder, shape); }});
    auto& name = card.addChild("Label");
    // Clear of the card's rounded corners, as a button's caption is.
    place(name, {0, 0}, {1, 0}, {0, 42}, {-64, 64});
    label(name, shapes[i].name, 44, kInk, true);
  }

  // Adventure: timed levels.
  auto& adventure = button(menu, "Adventure", "Adventure", {0.5f, 0}, {0, 720}, {760, 140}, kPink, 66);
  onPress(adventure, "AdventureGameHandler.StartAdventureMode");
  onPress(adventure, "SoundHandler.PlayBgMusic");
  auto& lastBubble = button(menu, "LastBubble", "Last Bubble", {0.5f, 0}, {195, 345}, {370, 140}, kPeach, 36);
  onPress(lastBubble, "LastBubbleGameHandler.OpenSetup");
  textAt(menu, "AdventureHint", "Pop every bubble before the clock runs out", {0.5f, 0}, {0, 615}, {1000, 56}, 38,
         kInkSoft);

  // Opening the designer picks its first shape, which sounds the click.
  button(menu, "Create", "Design", {0.5f, 0}, {-195, 495}, {370, 140}, kMint, 56, ButtonSound::FromOperation);
  button(menu, "MyToys", "My Toys", {0.5f, 0}, {195, 495}, {370, 140}, kSky, 56);
  button(menu, "Leaderboard", "Top Countries", {0.5f, 0}, {-195, 345}, {370, 140}, kLavender, 36);

  // The store row along the bottom, quieter than the play buttons.
  auto& rate = button(menu, "Rate", "Rate", {0.5f, 0}, {-330, 170}, {320, 140}, kMint, 40);
  onPress(rate, "CorvanMonetization.RateUs");
  auto& more = button(menu, "MoreApps", "More Apps", {0.5f, 0}, {0, 170}, {320, 140}, kSky, 40);
  onPress(more, "CorvanMonetization.MoreApps");
  auto& share = button(menu, "Share", "Share", {0.5f, 0}, {330, 170}, {320, 140}, kPeach, 40);
  onPress(share, "CorvanMonetization.OnAndroidTextSharingClick");
  for (const char* name : {"Adventure", "LastBubble", "Create", "MyToys", "Leaderboard", "Rate", "MoreApps", "Share"})
    widenWithTheScreen(*menu.find(name)->get<RectTransform>());
  return menu;
}

}  // namespace content
