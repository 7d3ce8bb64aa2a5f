#include "content/screens/Designer.h"

#include <iterator>
#include <memory>
#include <string>

#include "content/art/Catalogue.h"
#include "content/art/Icons.h"
#include "content/art/Sounds.h"
#include "content/components/GridPreviews.h"
#include "content/components/HideWithScreen.h"
#include "content/components/NameFieldHelp.h"
#include "content/widgets/Buttons.h"
#include "content/widgets/Layout.h"
#include "content/widgets/Modal.h"
#include "content/widgets/Palette.h"
#include "content/widgets/StepBar.h"
#include "content/widgets/Swatch.h"
#include "content/widgets/ToyPreview.h"
#include "engine/core/Engine.h"
#include "engine/core/Translate.h"
#include "engine/media/FontMetrics.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/creation/FilePickHandler.h"
#include "game/creation/PopCreationHandler.h"
#include "game/shell/UIHandler.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// What every part of the designer is built against.
struct DesignerParts {
  Object& screen;
  UIHandler& ui;
  PopCreationHandler& creation;
  OperationTarget designer;  // the designer's operations
  OperationTarget picker;    // the file picker's
  Engine& e;
};

// The step panels share the bottom of the screen; the toy sits above them.
Object& stepPanel(DesignerParts& d, const std::string& name, float height) {
  auto& p = d.screen.addChild(name);
  place(p, {0, 0}, {1, 0}, {0, 30 + height * 0.5f}, {-60, height});
  image(p, kCard, 56, true);
  p.setActive(false);
  d.ui.creationPanels.push_back(p.ref());
  return p;
}

// 0: the shape: a card per shape with the toy itself and its name, four (wide enough for names in letters that read on
// a small phone) to a row in a grid that scrolls as the menu's does: two rows in view and the next one peeking in, all
// under the toy.
void buildShapesPanel(DesignerParts& d, const std::vector<ToyShape>& shapes) {
  auto& shapesPanel = stepPanel(d, "Shapes", 700);
  auto& list = shapesPanel.addChild("List");
  place(list, {0, 1}, {1, 1}, {0, -320}, {-40, 440});
  auto& sv = list.add<ScrollView>();
  auto& grid = list.addChild("Grid");
  auto& grt = place(grid, {0, 1}, {1, 1}, {0, 0}, {0, 300}, {0.5f, 1});
  auto& layout = grid.add<GridLayout>();
  layout.cellSize = {230, 200};
  layout.spacing = {17, 16};
  layout.columns = 4;
  layout.minCellWidth = 210;  // a wider screen's row takes a fifth shape and more
  layout.padding = 10;
  sv.content = refOf(&grt);
  // The likenesses come as their cards come into view.
  auto& previews = list.add<GridPreviews>();
  previews.view = refOf(list.get<RectTransform>());
  for (size_t i = 0; i < shapes.size(); ++i) {
    auto& b = swatch(grid, cardName(shapes[i]), {0.5f, 1}, {0, 0}, {230, 200}, 30, shapes[i].cardColor,
                     d.ui.AllModelsUIPressed);
    onPress(b, "PopCreationHandler.ActivatingCurrentPopModel", d.designer, int(i));
    previews.cards.push_back({b.ref(), toyPreviewHolder(b, shapes[i], 118.0f, 22.0f).ref(),
                              [shape = shapes[i]](Object& holder) { fillToyPreviewHolder(holder, shape); }});
    auto& l = b.addChild("Label");
    place(l, {0, 0}, {1, 0}, {0, 30}, {-12, 48});
    label(l, shapes[i].name, 36, kInk);
  }
  stepBar(shapesPanel, "Pick a shape", d.designer, "", "PopCreationHandler.GoToModelSettings");
}

// 1: painting, with the palette shared by its five pages.
void buildPaintPanel(DesignerParts& d) {
  auto& paintPanel = stepPanel(d, "Paint", 880);
  auto& palette = paintPanel.addChild("Palette");
  place(palette, {0, 1}, {1, 1}, {0, -399}, {-40, 568});
  const int colours = 27;  // materials 1..27; 0 is the unpainted white
  for (int i = 1; i <= colours; ++i) {
    // Seven to a row, each big enough for a finger.
    int c = (i - 1) % 7, r = (i - 1) / 7;
    auto mat = d.e.resources().material("Materials/" + std::to_string(i));
    Vec4 col = mat ? mat->color : kWhite;
    col.a = 1;
    auto& b = swatch(palette, "Material" + std::to_string(i), {0.5f, 1}, {(c - 3) * 140.0f, -71 - r * 142.0f}, 132, col,
                     d.ui.AllMaterialsUIPressed);
    if (mat && mat->texture) b.get<Image>()->sprite = spriteFromTexture(mat->texture);
    onPress(b, "PopCreationHandler.MaterialButtonClick", d.designer, i);
  }
  struct Page {
    const char* name;
    const char* title;
    const char* back;
    const char* next;
  };
  const Page pages[5] = {
      {"Body", N_("Colour the tray"), "PopCreationHandler.GoBackWarning", "PopCreationHandler.GoToFrontRingSelection"},
      {"FrontRings", N_("Paint the front rings"), "PopCreationHandler.GoBackToModelBgSelection",
       "PopCreationHandler.GoToBackRingSelection"},
      {"BackRings", N_("Now the back rings"), "PopCreationHandler.GoBackToFrontRingSelection",
       "PopCreationHandler.GoToFrontPopSelection"},
      {"FrontPops", N_("Paint the front bubbles"), "PopCreationHandler.GoToBackRingSelection",
       "PopCreationHandler.GoToBackPopSelection"},
      {"BackPops", N_("And the back bubbles"), "PopCreationHandler.GoToFrontPopSelection",
       "PopCreationHandler.ActivatingPageBgSettings"},
  };
  for (const Page& p : pages) {
    auto& page = fillNode(paintPanel, p.name, false);
    stepBar(page, p.title, d.designer, p.back, p.next);
    d.ui.settingPanels.push_back(page.ref());
  }
}

// 2: the background picture, or a picture of the player's own.
void buildBackgroundsPanel(DesignerParts& d) {
  auto& bgPanel = stepPanel(d, "Backgrounds", 600);
  auto sprites = backgroundSprites(d.e.resources());
  for (size_t i = 0; i < sprites.size(); ++i) {
    int c = int(i) % 4, r = int(i) / 4;
    auto& b = swatch(bgPanel, "Page" + std::to_string(i), {0.5f, 1}, {(c - 1.5f) * 190.0f, -165 - r * 150.0f}, 132,
                     kWhite, d.ui.PageSpriteUIPressed);
    b.get<Image>()->sprite = sprites[i];
    onPress(b, "PopCreationHandler.SpriteButtonClick", d.designer, int(i));
  }
  // Or a picture of the player's own.
  auto& photo = button(bgPanel, "Photo", "Photo", {0.5f, 0}, {0, 110}, {260, 140}, kSky, 46);
  onPress(photo, "FilePickHandler.onClickGallery", d.picker);
  stepBar(bgPanel, "Pick a background", d.designer, "PopCreationHandler.GoBackFromPageSettings",
          "PopCreationHandler.GoToSoundSettings");
}

// 3: the pop sound: a card per sound, named, with a play mark, since
// a tap plays it.
void buildSoundsPanel(DesignerParts& d) {
  auto& soundPanel = stepPanel(d, "Sounds", 500);
  const char* soundNames[] = {N_("Classic"), N_("Deep"), N_("Bright"), N_("Bubbly"), N_("Drop")};
  const size_t sounds = gameSounds().popVariants.size();
  for (size_t i = 0; i < sounds; ++i) {
    auto& b = swatch(soundPanel, "Sound" + std::to_string(i), {0.5f, 1},
                     {(float(i) - 0.5f * float(sounds - 1)) * 192.0f, -200}, {180, 160}, 40,
                     hsv(200 + 30.0f * float(i), 0.3f, 0.98f), d.ui.AllSoundSpritePressed);
    onPress(b, "PopCreationHandler.SoundButtonClick", d.designer, int(i));
    auto& mark = b.addChild("Play");
    placeAt(mark, {0.5f, 1}, {0, -50}, {56, 56});
    mark.add<Image>().sprite = playSprite();
    mark.get<Image>()->color = kInk;
    auto& l = b.addChild("Label");
    place(l, {0, 0}, {1, 0}, {0, 40}, {-12, 46});
    Text& name = label(l, i < std::size(soundNames) ? soundNames[i] : std::string(), 36, kInk);
    if (i >= std::size(soundNames)) name.text = tr("Pop %d", int64_t(i + 1));
    name.minFontSize = 36;
  }
  auto& ownSound = button(soundPanel, "OwnSound", "My sound", {0.5f, 0}, {0, 110}, {270, 140}, kSky, 36);
  onPress(ownSound, "FilePickHandler.onClickAudio", d.picker);
  stepBar(soundPanel, "Pick a pop sound", d.designer, "PopCreationHandler.GoBackToPageSettings",
          "PopCreationHandler.GoToNameSettings");
}

// 4: the name and the save.
void buildNamePanel(DesignerParts& d) {
  auto& namePanel = stepPanel(d, "Name", 540);
  auto& fieldObj = namePanel.addChild("NameField");
  placeAt(fieldObj, {0.5f, 1}, {0, -200}, {800, 140});
  image(fieldObj, {0.95f, 0.92f, 0.99f, 1}, 40);
  auto& field = fieldObj.add<InputField>();
  // What fits the gallery's card in two lines.
  field.characterLimit = 16;
  // A letter no font of the game has would show as a box: it is refused as it
  // is typed (the line under the field says why).
  field.accepts = [](uint32_t cp) {
    FontMetrics* fonts = FontMetrics::shared();
    return !fonts || fonts->shows(cp);
  };
  auto& fieldText = fieldObj.addChild("Text");
  fieldText.add<RectTransform>().fill();
  field.textComponent = refOf(&label(fieldText, std::string(), 56, kInk, true));
  auto& hint = fieldObj.addChild("Placeholder");
  hint.add<RectTransform>().fill();
  field.placeholder = refOf(&label(hint, "Name your toy", 52, kInkSoft));
  d.creation.name_field = refOf(&field);
  auto& help = namePanel.addChild("NameHelp");
  placeAt(help, {0.5f, 1}, {0, -305}, {800, 60});
  auto& helper = help.add<NameFieldHelp>();
  helper.field = refOf(&field);
  helper.label = refOf(&label(help, "Type a name to save your toy", 38, kInk));
  helper.needed = kInk;
  helper.counting = kInkSoft;
  bindOperation(field.onValueChanged, "PopCreationHandler.EnterName", d.designer);
  // The toy under creation comes and goes; the designer holds the current one.
  bindOperation(field.onValueChanged, "AllCreatingPops.TypingName",
                OperationTarget::heldBy(refOf(&d.creation), &PopCreationHandler::all_creating_pops));
  auto& save = stepBar(namePanel, "Give it a name", d.designer, "PopCreationHandler.GoToSoundSettings",
                       "PopCreationHandler.SavingCompletePop", N_("Save"), ButtonSound::FromOperation);
  d.ui.SaveButton = refOf(save.get<Button>());
}

// 5: done, with the turntable once saved.
void buildCompletedPanel(DesignerParts& d) {
  auto& done = stepPanel(d, "Completed", 470);
  textAt(done, "Step", "Saved!", {0.5f, 1}, {0, -70}, {900, 100}, 64, kInk, true);
  auto& title = textAt(done, "Title", std::string(), {0.5f, 1}, {0, -180}, {900, 100}, 60, kDeepPink, true);
  d.ui.CompletedModelTitleText = refOf(title.get<Text>());
  auto& playIt =
      button(done, "Play", "Play it", {0.5f, 0}, {-200, 100}, {340, 140}, kPink, 54, ButtonSound::FromOperation);
  onPress(playIt, "PopCreationHandler.OpenGamePlayFromCreation", d.designer);
  auto& doneHome = button(done, "GoHome", "Home", {0.5f, 0}, {200, 100}, {340, 140}, kLavender, 54);
  onPress(doneHome, "PopCreationHandler.ForcelyGoToHome", d.designer);
  // The turntable once saved.
  auto spin = std::make_shared<AnimController>();
  spin->name = "Showcase";
  auto clip = std::make_shared<AnimClip>();
  clip->name = "Turn";
  clip->length = 6;
  clip->loop = true;
  clip->tracks.push_back({"", AnimProperty::LocalEuler, {{0, Vec4(0, 180, 0, 0)}, {6, Vec4(0, 540, 0, 0)}}});
  spin->states.push_back({"Turn", clip, 1.0f});
  d.creation.newAnimForRotation = spin;
}

// The painting guide: a hint above the toy, once. The backdrop lets the
// finger through, since painting is what puts the hint away.
void buildGuide(Object& overlay, DesignerParts& d) {
  auto& guide = fillNode(overlay, "GuideUI", false);
  image(guide, {0.2f, 0.14f, 0.3f, 0.25f});
  d.ui.GuideUI = guide.ref();
  auto hintCard = [&](const char* name, const char* text, const char* close) {
    auto& h = guide.addChild(name);
    placeAt(h, {0.5f, 1}, {0, -340}, {860, 270});
    image(h, kCard, 50, true);
    auto& t = h.addChild("Text");
    place(t, {0, 1}, {1, 1}, {0, -75}, {-60, 110});
    label(t, text, 40, kInk);
    auto& b = button(h, "Ok", "Got it", {0.5f, 0}, {0, 76}, {260, 132}, kMint, 44);
    onPress(b, close, kInstance, false);
    h.setActive(false);
    return h.ref();
  };
  d.ui.RingGuide = hintCard("RingGuide", N_("Drag over the rings to paint them"), "UIHandler.OpenRingGuide");
  d.ui.PopGuide = hintCard("PopGuide", N_("Drag over the bubbles to paint them"), "UIHandler.OpenPopGuide");
}

// Leaving the designer asks first; going back to the shapes too.
void buildQuestions(Object& overlay, DesignerParts& d) {
  Modal leave = modal(overlay, "ForceGoHomePanel", {860, 560});
  d.ui.ForceGoHomePanel = leave.panel->ref();
  textAt(*leave.card, "Question", "Leave without saving?", {0.5f, 1}, {0, -120}, {780, 100}, 58, kInk, true);
  textAt(*leave.card, "Note", "This toy is not kept.", {0.5f, 1}, {0, -220}, {780, 80}, 40, kInkSoft);
  auto leaveRef = leave.panel->ref();
  auto& stayHere = button(*leave.card, "Stay", "Stay", {0.5f, 0}, {-200, 120}, {340, 140}, kMint, 56);
  onPress(stayHere, "UIHandler.DeactivateThisPanel", kInstance, leaveRef);
  auto& leaveNow = button(*leave.card, "GoHome", "Leave", {0.5f, 0}, {200, 120}, {340, 140}, kPink, 56);
  onPress(leaveNow, "UIHandler.DeactivateThisPanel", kInstance, leaveRef);
  onPress(leaveNow, "PopCreationHandler.ForcelyGoToHome", d.designer);
  Modal startOver = modal(overlay, "ForceBackPanel", {860, 560});
  d.ui.ForceBackPanel = startOver.panel->ref();
  textAt(*startOver.card, "Question", "Start over?", {0.5f, 1}, {0, -120}, {780, 100}, 66, kInk, true);
  textAt(*startOver.card, "Note", "The paint on this toy will be lost.", {0.5f, 1}, {0, -220}, {780, 80}, 40, kInkSoft);
  auto backRef = startOver.panel->ref();
  auto& no = button(*startOver.card, "Stay", "Stay", {0.5f, 0}, {-200, 120}, {360, 140}, kMint, 56);
  onPress(no, "UIHandler.DeactivateThisPanel", kInstance, backRef);
  auto& yes = button(*startOver.card, "StartOver", "Start over", {0.5f, 0}, {200, 120}, {360, 140}, kPink, 48,
                     ButtonSound::FromOperation);
  onPress(yes, "UIHandler.DeactivateThisPanel", kInstance, backRef);
  onPress(yes, "PopCreationHandler.GoBackToModeSelection", d.designer);
}

}  // namespace

void buildDesigner(Object& canvas, UIHandler& ui, PopCreationHandler& creation, FilePickHandler& files,
                   const std::vector<ToyShape>& shapes, Engine& e) {
  auto& screen = fillNode(canvas, "CreatePopUI", false);
  ui.CreatePopUI = screen.ref();
  DesignerParts d{screen, ui, creation, refOf(&creation), refOf(&files), e};
  auto& bg = fillNode(screen, "Background");
  creation.CreationPageSprite = refOf(&bg.add<Image>());

  auto& top = screen.addChild("TopBar");
  place(top, {0, 1}, {1, 1}, {0, -120}, {-80, 170});
  auto& home = button(top, "HomeButton", "Home", {0, 0.5f}, {150, 0}, {250, 140}, kLavender, 52);
  onPress(home, "PopCreationHandler.ForceGoHomeConfirmation", d.designer);
  textAt(top, "Title", "Design", {0.5f, 0.5f}, {0, 0}, {420, 120}, 72, kInk, true);

  buildShapesPanel(d, shapes);
  buildPaintPanel(d);
  buildBackgroundsPanel(d);
  buildSoundsPanel(d);
  buildNamePanel(d);
  buildCompletedPanel(d);

  // Above the screen, so the toy under creation (the screen's last child)
  // draws beneath the guide and the questions; hidden with the screen.
  auto& overlay = fillNode(canvas, "CreatePopUIOverlay");
  overlay.add<HideWithScreen>().screen = screen.ref();
  buildGuide(overlay, d);
  buildQuestions(overlay, d);
}

}  // namespace content
