#include "content/screens/Menu.h"

#include <cstdint>
#include <string>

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

Object& buildMenu(Object& canvas, const std::vector<ToyShape>& shapes) {
  auto& menu = fillNode(canvas, "Menu");
  textAt(menu, "Title", "Pop It!", {0.5f, 1}, {0, -190}, {1000, 200}, 150, kInk, true);
  textAt(menu, "Subtitle", "press \xC2\xB7 flip \xC2\xB7 relax", {0.5f, 1}, {0, -320}, {1000, 80}, 52, kInkSoft);

  // Relax: one card per built-in toy, with the toy itself on it.
  textAt(menu, "RelaxTitle", "Relax", {0.5f, 1}, {0, -450}, {1000, 90}, 64, kInk, true);
  auto& toys = menu.addChild("Toys");
  placeAt(toys, {0.5f, 1}, {0, -700}, {1000, 360});
  const Vec4 tints[3] = {{1.0f, 0.93f, 0.96f, 1}, {0.92f, 0.95f, 1.0f, 1}, {0.93f, 1.0f, 0.95f, 1}};
  for (size_t i = 0; i < shapes.size(); ++i) {
    auto& card = toys.addChild("Toy" + std::to_string(i));
    placeAt(card, {0.5f, 0.5f}, {(float(i) - 0.5f * float(shapes.size() - 1)) * 335.0f, 0}, {305, 350});
    image(card, tints[i % 3], 56);
    bindOperation(card.add<Button>().onClick, "SoundHandler.PlayBtnSound");
    onPress(card, "SoundHandler.PlayBgMusic");
    // The toy to play comes from DefaultButtonPressed's own listener.
    card.add<DefaultButtonPressed>().model_index = int32_t(i);
    toyPreview(card, shapes[i], 250.0f, 30.0f);
    auto& name = card.addChild("Label");
    place(name, {0, 0}, {1, 0}, {0, 45}, {0, 70});
    label(name, shapes[i].name, 46, kInk, true);
  }

  // Adventure: timed levels.
  auto& adventure = button(menu, "Adventure", "Adventure", {0.5f, 1}, {0, -1010}, {760, 170}, kPink, 72);
  onPress(adventure, "AdventureGameHandler.StartAdventureMode");
  onPress(adventure, "SoundHandler.PlayBgMusic");
  textAt(menu, "AdventureHint", "Pop every bubble before the clock runs out", {0.5f, 1}, {0, -1130}, {1000, 70}, 40,
         kInkSoft);

  // Opening the designer picks its first shape, which sounds the click.
  button(menu, "Create", "Design", {0.5f, 1}, {-195, -1275}, {370, 150}, kMint, 60, ButtonSound::FromOperation);
  button(menu, "MyToys", "My Toys", {0.5f, 1}, {195, -1275}, {370, 150}, kSky, 60);
  button(menu, "Leaderboard", "Top Countries", {0.5f, 1}, {0, -1450}, {760, 150}, kLavender, 60);

  // The store row along the bottom, quieter than the play buttons.
  auto& rate = button(menu, "Rate", "Rate", {0.5f, 0}, {-330, 170}, {310, 130}, kMint, 40);
  onPress(rate, "CorvanMonetization.RateUs");
  auto& more = button(menu, "MoreApps", "More Apps", {0.5f, 0}, {0, 170}, {310, 130}, kSky, 40);
  onPress(more, "CorvanMonetization.MoreApps");
  auto& share = button(menu, "Share", "Share", {0.5f, 0}, {330, 170}, {310, 130}, kPeach, 40);
  onPress(share, "CorvanMonetization.OnAndroidTextSharingClick");
  return menu;
}

}  // namespace content
