/*
 * Builds the three panels that lie over the menu and returns the object to show or hide for each.
 * The rate prompt and the welcome are modals registered with the UI handler, while the leaderboard
 * is a full-screen dimmed node known only through the returned reference. Their buttons close them
 * through UI handler methods, with the panel or a false flag bound as the argument.
 */
#include "content/screens/Panels.h"

#include "content/components/TopTenLook.h"
#include "content/screens/LeaderboardPanel.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Modal.h"
#include "content/widgets/Palette.h"
#include "engine/core/Engine.h"
#include "engine/device/Services.h"
#include "engine/scene/UI.h"
#include "game/shell/UIHandler.h"

namespace content {

using namespace engine;
using namespace game;

Object& buildRatePanel(Object& canvas, UIHandler& ui) {
  Modal rate = modal(canvas, "RataUsPanel", {860, 600});
  ui.RataUsPanel = rate.panel->ref();
  textAt(*rate.card, "Question", "Enjoying Pop It?", {0.5f, 1}, {0, -120}, {780, 100}, 66, kInk, true);
  textAt(*rate.card, "Note", "A few stars help a lot.", {0.5f, 1}, {0, -220}, {780, 80}, 42, kInkSoft);
  auto& rateNow = button(*rate.card, "RateNow", "Rate", {0.5f, 0}, {-200, 130}, {340, 140}, kMint, 56);
  onPress(rateNow, "CorvanMonetization.RateUs");
  // Rating also closes the prompt; without this second listener the panel would still be up when
  // the player comes back.
  onPress(rateNow, "UIHandler.RateUsPanelActivation", kInstance, false);
  auto& later = button(*rate.card, "Later", "Later", {0.5f, 0}, {200, 130}, {340, 140}, kLavender, 56);
  onPress(later, "UIHandler.RateUsPanelActivation", kInstance, false);
  return *rate.panel;
}

Object& buildLeaderboardScreen(Object& canvas, DisplayHighscores& view) {
  auto& board = fillNode(canvas, "LeaderboardPanel", false);
  image(board, kDim, 0, true);
  auto& boardCard = buildLeaderboardPanel(board, view);
  boardCard.get<RectTransform>()->anchoredPosition = {0, 90};
  // Close sits in the card's foot, not over the dimmed menu's buttons.
  auto& closeBtn = button(board, "Close", "Close", {0.5f, 0.5f}, {0, 0}, {420, 140}, kLavender, 56);
  // The lookup is used without a null check because buildLeaderboardPanel adds a TopTenLook to the
  // very card it returns; keep that so.
  auto& look = *boardCard.get<TopTenLook>();
  look.close = refOf(closeBtn.get<RectTransform>());
  // Replaces the foot of 40 set by buildLeaderboardPanel: the Close button is 140 high, so 200
  // leaves 60 to spare.
  look.foot = 200;
  // Must equal the card's vertical offset set above; move one and the other has to follow.
  look.centreY = 90;
  onPress(closeBtn, "UIHandler.DeactivateThisPanel", kInstance, board.ref());
  return board;
}

Object& buildWelcomePanel(Object& canvas, UIHandler& ui) {
  Modal welcome = modal(canvas, "WelcomePanel", {900, 760});
  ui.WelcomePanel = welcome.panel->ref();
  textAt(*welcome.card, "Title", "Welcome!", {0.5f, 1}, {0, -120}, {800, 120}, 84, kInk, true);
  auto& body = welcome.card->addChild("Body");
  place(body, {0, 1}, {1, 1}, {0, -330}, {-120, 260});
  label(body, "Drag over the bubbles to pop them.\nPop a whole side and it flips!", 42, kInkSoft);
  auto& letsPop = button(*welcome.card, "Close", "Let's pop", {0.5f, 0}, {0, 130}, {460, 150}, kPink, 60);
  onPress(letsPop, "UIHandler.DeactivateThisPanel", kInstance, welcome.panel->ref());
  // Where the platform shows the game's licences (the browser's notices page), a small link to them.
  if (!engine::Engine::current().services().urls().noticesAddress().empty()) {
    // Made only if the address is known when the panel is built. It spans 5 to 55 above the card's
    // foot, and "Let's pop" begins at exactly 55, so neither can grow towards the other without
    // overlapping.
    auto& notices = button(*welcome.card, "Notices", "Licences", {0.5f, 0}, {0, 30}, {320, 50}, kLavender, 30);
    onPress(notices, "UIHandler.OpenNotices");
  }
  return *welcome.panel;
}

}  // namespace content
