/*
 * Builds the object tree of the last-bubble game in one pass and hands references to its parts to
 * the game handler, which works with them from then on. The toys, jingles and colours go in first,
 * then the play screen with its three panels, then the choice of opponent, which hangs from the
 * canvas beside the play screen and so can show without it. Buttons name their handlers in
 * "Class.Method" strings, so renaming such a method means changing its string here too. The caller
 * gets plain pointers to the main parts and does not own them.
 */
#include "content/screens/LastBubble.h"

#include "content/art/Jingles.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Modal.h"
#include "content/widgets/Palette.h"
#include "engine/core/Translate.h"
#include "engine/scene/UI.h"
#include "game/play/LastBubbleGameHandler.h"
#include "game/shell/TimeScaleSettings.h"

namespace content {

using namespace engine;
using namespace game;

// Call this once per handler: toys are appended to Models and ModelRows without clearing them, so
// a second call would list them twice.
LastBubbleScreen buildLastBubble(Scene& scene, LastBubbleGameHandler& game, const std::vector<ToyShape>& shapes) {
  LastBubbleScreen out;
  auto& canvas = scene.addRoot("LastBubble");
  canvas.add<RectTransform>();
  canvas.add<Canvas>();
  canvas.setActive(false);
  out.root = &canvas;
  game.Root = canvas.ref();
  for (const auto& shape : shapes) {
    // Models and ModelRows run in parallel: the same index in both must mean the same toy, so a
    // shape left out of one has to be left out of the other.
    game.Models.push_back(playableTemplate(shape));
    game.ModelRows.emplace_back(shape.rowOf.begin(), shape.rowOf.end());
  }
  game.WinClip = lastBubbleJingles().win;
  game.LoseClip = lastBubbleJingles().lose;
  game.FirstColor = kPink;
  game.SecondColor = kSky;

  auto& screen = fillNode(canvas, "Screen", false);
  out.screen = &screen;
  game.GameScreen = screen.ref();
  auto& bg = fillNode(screen, "Background");
  game.GameBgImage = refOf(&bg.add<Image>());

  // The toy in the middle; the area is not turned (the toy's rest poses are world angles).
  auto& models = screen.addChild("ModelsArea");
  models.transform.setLocalPosition({0, -40, 0});
  game.ModelsArea = models.ref();

  auto& top = screen.addChild("TopBar");
  place(top, {0, 1}, {1, 1}, {0, -120}, {-80, 170});
  auto& home = button(top, "HomeButton", "Home", {0, 0.5f}, {150, 0}, {250, 140}, kLavender, 52);
  onPress(home, "LastBubbleGameHandler.ConfirmExit");
  // On a 1080-wide canvas the bar is 1000 wide. Home ends at 275 and "?" starts at 845, so the
  // middle of the gap is 560, not 500. The offset of 62 puts this pill from 297 to 827, about 20
  // clear on both sides.
  auto& mode = top.addChild("Mode");
  // All the room between Home and "?", so "vs Computer: Medium" keeps to one line.
  placeAt(mode, {0.5f, 0.5f}, {62, 0}, {530, 110});
  image(mode, {1, 1, 1, 0.75f}, 55);
  auto& modeText = mode.addChild("Text");
  place(modeText, {0, 0}, {1, 1}, {0, 0}, {-30, 0});
  Text& modeLabel = label(modeText, "Two players", 38, kInkSoft, true);
  modeLabel.minFontSize = 36;
  game.ModeText = refOf(&modeLabel);
  auto& rulesBtn = button(top, "RulesButton", "?", {1, 0.5f}, {-85, 0}, {140, 140}, kPeach, 70);
  onPress(rulesBtn, "LastBubbleGameHandler.OpenRules");

  // Whose turn: the banner takes the player's colour.
  auto& banner = screen.addChild("TurnBanner");
  placeAt(banner, {0.5f, 1}, {0, -330}, {900, 170});
  // Starts in the same pink as FirstColor, so that the banner agrees with its starting text,
  // "Player 1's turn".
  game.TurnBanner = refOf(&image(banner, kPink, 85));
  auto& turn = banner.addChild("Text");
  turn.add<RectTransform>().fill();
  game.TurnText = refOf(&label(turn, "Player 1's turn", 78, kButtonInk, true));
  auto& hintPill = screen.addChild("Hint");
  placeAt(hintPill, {0.5f, 1}, {0, -475}, {900, 90});
  image(hintPill, {1, 1, 1, 0.75f}, 45);
  auto& hint = hintPill.addChild("Text");
  hint.add<RectTransform>().fill();
  game.HintText = refOf(&label(hint, "Pop one or more bubbles in one row", 40, kInk));

  auto& done = button(screen, "Done", "Done", {0.5f, 0}, {0, 200}, {460, 170}, kMint, 70);
  onPress(done, "LastBubbleGameHandler.DoneTurn");
  // The handler is given the Button component here, not the object that carries it.
  game.DoneButton = refOf(done.get<Button>());

  // Leaving: the computer waits while the player decides.
  Modal leave = modal(screen, "LeavePanel", {860, 560});
  // The panel is the part that shows and hides, so it goes to the caller and the handler; the card
  // inside it only carries the contents.
  out.leave = leave.panel;
  game.LeavePanel = leave.panel->ref();
  leave.panel->add<TimeScaleSettings>();
  textAt(*leave.card, "Question", "Leave this game?", {0.5f, 1}, {0, -120}, {780, 100}, 66, kInk, true);
  textAt(*leave.card, "Note", "It ends here, unfinished.", {0.5f, 1}, {0, -220}, {780, 80}, 40, kInkSoft);
  auto& stay = button(*leave.card, "Stay", "Stay", {0.5f, 0}, {-200, 120}, {340, 140}, kMint, 56);
  onPress(stay, "LastBubbleGameHandler.StayOnGame");
  auto& go = button(*leave.card, "GoHome", "Home", {0.5f, 0}, {200, 120}, {340, 140}, kPink, 56);
  onPress(go, "LastBubbleGameHandler.GoToHome");

  // The result: who won, who popped the last bubble, and what next.
  Modal result = modal(screen, "ResultPanel", {900, 640});
  // No TimeScaleSettings is added here, unlike on the leave and rules panels, so this panel does
  // not make time wait through that component.
  out.result = result.panel;
  game.ResultPanel = result.panel->ref();
  // The title and note are wired as Text components because their words depend on the outcome;
  // those given here fit just one case, a win over the computer.
  game.ResultTitle =
      refOf(textAt(*result.card, "Title", "You win!", {0.5f, 1}, {0, -130}, {820, 130}, 96, kInk, true).get<Text>());
  game.ResultNote = refOf(textAt(*result.card, "Note", "The computer popped the last bubble.", {0.5f, 1}, {0, -250},
                                 {820, 80}, 42, kInkSoft)
                              .get<Text>());
  auto& again = button(*result.card, "Again", "Again", {0.5f, 0}, {-200, 130}, {340, 150}, kMint, 58);
  onPress(again, "LastBubbleGameHandler.PlayAgain");
  auto& resultHome = button(*result.card, "GoHome", "Home", {0.5f, 0}, {200, 130}, {340, 150}, kPink, 58);
  onPress(resultHome, "LastBubbleGameHandler.GoToHome");

  // The rules, once (and again from "?"). Time waits, so the computer
  // does not move behind the panel.
  Modal rules = modal(screen, "RulesPanel", {920, 1040});
  out.rules = rules.panel;
  game.RulesPanel = rules.panel->ref();
  rules.panel->add<TimeScaleSettings>();
  textAt(*rules.card, "Title", "How to play", {0.5f, 1}, {0, -110}, {820, 110}, 76, kInk, true);
  // N_ marks the lines for translation where they are written, since the label call below sees
  // only an array element and not the literal.
  const char* lines[] = {N_("Take turns popping bubbles."),
                         N_("In your turn, pop as many as you like, all from one row of one colour."),
                         N_("Tap Done to end your turn."), N_("Whoever pops the last bubble loses!")};
  // The count must match the array. Rows are centred at 250, 400, 550 and 700 below the card's
  // top; at 130 high they leave gaps of 20, and the last ends at 765, above the button's top edge
  // at 845. A fifth row would run into the button.
  for (int i = 0; i < 4; ++i) {
    auto& line = rules.card->addChild("Rule" + std::to_string(i));
    place(line, {0, 1}, {1, 1}, {0, -250.0f - 150.0f * float(i)}, {-120, 130});
    // The last line says who loses, so it alone is bold and in the darker ink; a rule added after
    // it would need this index changed.
    label(line, lines[i], 44, i == 3 ? kInk : kInkSoft, i == 3);
  }
  auto& gotIt = button(*rules.card, "GotIt", "Got it", {0.5f, 0}, {0, 120}, {420, 150}, kPink, 60);
  onPress(gotIt, "LastBubbleGameHandler.CloseRules");

  // The choice of opponent, over the menu.
  Modal setup = modal(canvas, "Setup", {900, 1260});
  out.setup = setup.panel;
  game.SetupPanel = setup.panel->ref();
  textAt(*setup.card, "Title", "Last bubble loses", {0.5f, 1}, {0, -120}, {820, 110}, 72, kInk, true);
  textAt(*setup.card, "Note", "Who do you play against?", {0.5f, 1}, {0, -225}, {820, 80}, 44, kInkSoft);
  struct Choice {
    const char* name;
    const char* caption;
    Vec4 color;
    int mode;
  } choices[] = {{"Easy", N_("Computer: Easy"), kMint, LastBubbleGameHandler::Easy},
                 {"Medium", N_("Computer: Medium"), kSky, LastBubbleGameHandler::Medium},
                 {"Hard", N_("Computer: Hard"), kPink, LastBubbleGameHandler::Hard},
                 {"TwoPlayers", N_("Two players"), kLavender, LastBubbleGameHandler::TwoPlayers}};
  // Buttons are centred at 380, 555, 730 and 905 below the card's top, 25 apart. The last ends at
  // 980 and Back begins at 1090, so a fifth choice at this spacing would overlap Back.
  for (int i = 0; i < 4; ++i) {
    auto& b = button(*setup.card, choices[i].name, choices[i].caption, {0.5f, 1}, {0, -380.0f - 175.0f * float(i)},
                     {720, 150}, choices[i].color, 54);
    // All four buttons share one handler method; the mode bound here as its argument is what tells
    // them apart.
    onPress(b, "LastBubbleGameHandler.StartGame", kInstance, choices[i].mode);
    onPress(b, "SoundHandler.PlayBgMusic");
  }
  auto& back = button(*setup.card, "Back", "Back", {0.5f, 0}, {0, 100}, {340, 140}, kPeach, 52);
  onPress(back, "LastBubbleGameHandler.CloseSetup");
  return out;
}

}  // namespace content
