/*
 * Builds two loading screens that look alike: a small scene of its own with a camera and title,
 * and a cover inside the game's canvas with a progress bar and a Play button. Both draw the same
 * words at the same places over the same colour, so the change between them does not show. The
 * cover is registered with the UI handler, and its bar and button are wired to the components that
 * run it.
 */
#include "content/screens/LoadingScreen.h"

#include "content/art/Backdrop.h"
#include "content/components/LoadingCover.h"
#include "content/components/ToyPrewarm.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Palette.h"
#include "engine/core/Engine.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "game/shell/Loading.h"
#include "game/shell/MainLoading.h"
#include "game/shell/UIHandler.h"

namespace content {

using namespace engine;
using namespace game;

namespace {
// The first scene's clear colour, whose wash the loading cover draws too, so
// the screen does not change when the cover takes over from the title.
const Vec3 kSplashColor{0.96f, 0.90f, 0.97f};
// The reference canvas's shape, which the cover's wash is drawn for.
constexpr float kPortraitAspect = 1080.0f / 1920.0f;
}  // namespace

void buildLoadingScene(Scene& s) {
  auto& cam = s.addRoot("Main Camera");
  cam.transform.setLocalPosition({0, 0, -10});
  cam.add<Camera>().clearColor = Vec4(kSplashColor, 1);
  auto& canvas = s.addRoot("Canvas");
  canvas.add<RectTransform>();
  canvas.add<Canvas>();
  // The title and subtitle must keep the same position, size and font size as those in
  // buildLoadingCover, or the words would jump when the cover takes over.
  textAt(canvas, "Title", "Pop It!", {0.5f, 0.5f}, {0, 240}, {900, 220}, 150, kInk, true);
  textAt(canvas, "Subtitle", "press \xC2\xB7 flip \xC2\xB7 relax", {0.5f, 0.5f}, {0, 80}, {900, 100}, 56, kInkSoft);
  auto& loading = s.addRoot("MainLoading");
  loading.add<MainLoading>();
  loading.add<ToyPrewarm>();
}

Object& buildLoadingCover(Object& canvas, UIHandler& ui) {
  // The cover starts hidden, so whoever wants it seen must activate it, through LoadingArea or the
  // returned reference.
  auto& cover = fillNode(canvas, "LoadingArea", false);
  ui.LoadingArea = cover.ref();
  image(cover, kWhite, 0, true).sprite = backdropSprite(kSplashColor, kPortraitAspect);
  textAt(cover, "Title", "Pop It!", {0.5f, 0.5f}, {0, 240}, {900, 220}, 150, kInk, true);
  textAt(cover, "Subtitle", "press \xC2\xB7 flip \xC2\xB7 relax", {0.5f, 0.5f}, {0, 80}, {900, 100}, 56, kInkSoft);
  auto& barObj = cover.addChild("Progress");
  placeAt(barObj, {0.5f, 0.5f}, {0, -120}, {700, 44});
  image(barObj, {1, 1, 1, 0.9f}, 22);
  auto& bar = barObj.add<ProgressBar>();
  bar.maxValue = 100;
  auto& fill = barObj.addChild("Fill");
  // Anchored to the bar's left edge with its pivot there and no width, so the fill starts empty
  // and grows to the right as it widens.
  place(fill, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
  bar.fill = refOf(&image(fill, kPink, 22));
  auto& finish = button(cover, "LoadingFinishButton", "Play", {0.5f, 0.5f}, {0, -330}, {460, 160}, kPink, 68);
  onPress(finish, "UIHandler.LoadingAreaFinish");
  finish.setActive(false);
  auto& loading = cover.add<Loading>();
  loading.LoadingFinshButton = finish.ref();
  // Added last because it refers to both the bar and the Loading component, which must exist by
  // then.
  auto& coverDriver = cover.add<LoadingCover>();
  coverDriver.bar = refOf(&bar);
  coverDriver.loading = refOf(&loading);
  return cover;
}

}  // namespace content
