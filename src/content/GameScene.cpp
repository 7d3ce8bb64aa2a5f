#include "content/GameScene.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/art/Catalogue.h"
#include "content/widgets/Layout.h"
#include "content/screens/LeaderboardPanel.h"
#include "content/art/Sounds.h"
#include "content/art/Toys.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/FilePickHandler.h"
#include "game/creation/MyPopItAll.h"
#include "game/creation/PopCreationHandler.h"
#include "game/leaderboard/DemoScoreUpdate.h"
#include "engine/scene/Audio.h"
#include "engine/store/Config.h"
#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/DefaultButtonPressed.h"
#include "game/play/PopsGameHandler.h"
#include "game/services/CorvanMonetization.h"
#include "game/services/PushMessageListener.h"
#include "game/services/PushServiceHandler.h"
#include "game/shell/Loading.h"
#include "game/shell/MainLoading.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/TimeScaleSettings.h"
#include "game/shell/UIHandler.h"
#include "game/toy/MaterialHandler.h"
#include "game/toy/PopCountHandler.h"

namespace content {

using namespace engine;
using namespace game;

namespace {

// ---- palette: soft pastels, dark plum ink ----
const Vec4 kInk{0.29f, 0.21f, 0.40f, 1};
const Vec4 kInkSoft{0.47f, 0.40f, 0.58f, 1};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kCard{1.0f, 0.98f, 1.0f, 1.0f};
const Vec4 kLavender{0.64f, 0.53f, 0.93f, 1};
const Vec4 kPink{0.97f, 0.55f, 0.70f, 1};
const Vec4 kMint{0.40f, 0.78f, 0.66f, 1};
const Vec4 kPeach{0.99f, 0.66f, 0.48f, 1};
const Vec4 kSky{0.47f, 0.67f, 0.97f, 1};
const Vec4 kDim{0.20f, 0.14f, 0.30f, 0.55f};

// Acts on the phone's back key (Escape): the first entry whose object is
// shown takes it, so list the topmost panels first.
class BackKey : public Component {
 public:
  POPIT_COMPONENT(BackKey)
  void inspect(Inspector& out) const override { out.field("entries", int(entries.size())); }
  void update() override {
    if (!engine().backPressed()) return;
    for (auto& [panel, action] : entries) {
      if (auto* o = panel.get(); o && o->activeInHierarchy()) {
        action();
        return;
      }
    }
  }
  std::vector<std::pair<Ref<Object>, std::function<void()>>> entries;
};

// The loading cover's bar fills over a moment of game time; then the cover
// offers its "Play" button.
class LoadingCover : public Component {
 public:
  POPIT_COMPONENT(LoadingCover)
  void inspect(Inspector& out) const override { out.field("seconds", seconds); }
  void update() override {
    if (done) return;
    elapsed += engine().time().deltaTime;
    if (auto* b = bar.get()) b->value = std::min(1.0f, elapsed / seconds) * b->maxValue;
    if (elapsed >= seconds) {
      done = true;
      if (auto* l = loading.get()) l->LoadGameScene();
    }
  }
  Ref<ProgressBar> bar;
  Ref<Loading> loading;
  float seconds = 0.8f;
  float elapsed = 0;
  bool done = false;
};

// Hidden once every object has woken: the leaderboard panel holds the
// HighScores singleton, which must register with the scene.
class HideAtStart : public Component {
 public:
  POPIT_COMPONENT(HideAtStart)
  void start() override { object().setActive(false); }
};

// Shows its hint while the list it watches is empty.
class EmptyHint : public Component {
 public:
  POPIT_COMPONENT(EmptyHint)
  void update() override {
    auto* l = list.get();
    auto* h = hint.get();
    if (l && h && h->activeSelf() != l->children().empty()) h->setActive(l->children().empty());
  }
  Ref<Object> list, hint;
};

// The play screen's running count of pops.
class PopCounterLabel : public Component {
 public:
  POPIT_COMPONENT(PopCounterLabel)
  void update() override {
    if (auto* t = label.get()) {
      std::string s = std::to_string(PopCountHandler::popCount);
      if (t->text != s) t->text = s;
    }
  }
  Ref<Text> label;
};

// ---- layout helpers ----

Object& fillNode(Object& parent, const std::string& name, bool active = true) {
  auto& o = parent.addChild(name);
  o.add<RectTransform>().fill();
  o.setActive(active);
  return o;
}


Object& textAt(Object& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
               float fontSize, Vec4 color, bool bold = false) {
  auto& o = parent.addChild(name);
  placeAt(o, anchor, pos, size);
  label(o, text, fontSize, color, bold);
  return o;
}

Image& image(Object& o, Vec4 color, float radius = 0, bool catches = false) {
  auto& i = o.add<Image>();
  i.color = color;
  i.cornerRadius = radius;
  i.raycastTarget = catches;
  return i;
}

void clickSound() {
  if (auto* s = SoundHandler::Instance.get()) s->PlayBtnSound();
}

// A rounded button with a caption; every press also ticks.
Object& button(Object& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 pos, Vec2 size,
               Vec4 color, float fontSize = 60) {
  auto& b = parent.addChild(name);
  placeAt(b, anchor, pos, size);
  image(b, color, size.y * 0.5f);
  b.add<Button>().onClick.bind("SoundHandler.PlayBtnSound", clickSound);
  if (!caption.empty()) {
    auto& l = b.addChild("Label");
    l.add<RectTransform>().fill();
    label(l, caption, fontSize, kWhite, true);
  }
  return b;
}

void onPress(Object& buttonObject, const std::string& name, std::function<void()> call) {
  buttonObject.get<Button>()->onClick.bind(name, std::move(call));
}

// A full-screen dimmed panel with a centred card; returns the card.
Object& modal(Object& parent, const std::string& name, Vec2 cardSize, Object** panelOut) {
  auto& panel = fillNode(parent, name, false);
  image(panel, kDim, 0, true);
  auto& card = panel.addChild("Card");
  placeAt(card, {0.5f, 0.5f}, {0, 0}, cardSize);
  image(card, kCard, 64, true);
  *panelOut = &panel;
  return card;
}

// ---- procedural pictures ----
std::shared_ptr<Texture> canvasTexture(const char* name, int size) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = t->height = size;
  t->rgba.assign(size_t(size) * size * 4, 0);
  return t;
}

// Paints white with coverage from a signed distance (negative inside).
template <class F>
void paint(Texture& t, F distance) {
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      float u = (x + 0.5f) / t.width * 2 - 1, v = 1 - (y + 0.5f) / t.height * 2;
      float d = distance(u, v) * t.width * 0.5f;
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      uint8_t* p = &t.rgba[(size_t(y) * t.width + x) * 4];
      uint8_t va = uint8_t(std::max(float(p[3]), a * 255));
      p[0] = p[1] = p[2] = 255;
      p[3] = va;
    }
}

float boxDist(float u, float v, float cx, float cy, float hx, float hy) {
  float dx = std::fabs(u - cx) - hx, dy = std::fabs(v - cy) - hy;
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// A speaker: a box and a cone opening to the right.
float speaker(float u, float v) {
  float box = boxDist(u, v, -0.48f, 0, 0.14f, 0.2f);
  float cone = std::max({-(u + 0.38f), u - 0.08f, std::fabs(v) - (0.2f + (u + 0.38f) * 1.0f)});
  return std::min(box, cone) - 0.03f;
}

std::shared_ptr<Sprite> soundSprite(bool on) {
  auto t = canvasTexture(on ? "SoundOn" : "SoundOff", 128);
  paint(*t, speaker);
  if (on) {
    for (float r : {0.32f, 0.56f})
      paint(*t, [r](float u, float v) {
        float ring = std::fabs(std::hypot(u - 0.02f, v) - r) - 0.045f;
        float wedge = std::fabs(v) - (u - 0.02f) * 1.1f;  // only the part opening right
        return std::max(ring, wedge);
      });
  } else {
    paint(*t, [](float u, float v) {
      float a = std::fabs((u - 0.45f) - v) * 0.7071f, b = std::fabs((u - 0.45f) + v) * 0.7071f;
      float inBox = std::max(std::fabs(u - 0.45f), std::fabs(v)) - 0.25f;
      return std::max(std::min(a, b) - 0.05f, inBox);
    });
  }
  return spriteFromTexture(t);
}

// ---- toy previews on the menu cards ----
void previewOn(Object& card, const ToyShape& shape, float scale) {
  auto& holder = card.addChild("Preview");
  holder.transform.localPosition = {0, 30, 0};
  holder.transform.localScale = Vec3(scale);
  auto& toy = holder.addChild("Toy");
  fillToyPreview(toy, shape);
  // A gentle tilt shows off the domes.
  toy.transform.setLocalEulerAngles({-18, 180 + 14, 0});
}


// ---- the designer and the gallery ----
// Calls an operation of the scene's designer (captured as `dref`).
#define DESIGNER_CALL(op) \
  [dref] {                 \
    if (auto* d = dref.get()) d->op; \
  }

// A selector: a swatch button with a mark behind it.
Object& swatch(Object& parent, const std::string& name, Vec2 anchor, Vec2 pos, float size, Vec4 color,
               std::vector<Ref<Object>>& marks) {
  auto& holder = parent.addChild(name);
  placeAt(holder, anchor, pos, {size, size});
  auto& m = holder.addChild("Selected");
  place(m, {0, 0}, {1, 1}, {0, 0}, {18, 18});
  image(m, kInk, (size + 18) * 0.5f);
  m.setActive(false);
  marks.push_back(m.ref());
  auto& b = holder.addChild("Button");
  b.add<RectTransform>().fill();
  image(b, color, size * 0.5f);
  b.add<Button>();
  return b;
}

Object& stepBar(Object& panel, const std::string& title, std::function<void()> back, const std::string& backName,
                std::function<void()> next, const std::string& nextName, const std::string& nextCaption = "Next") {
  textAt(panel, "Step", title, {0.5f, 1}, {0, -60}, {900, 90}, 54, kInk, true);
  if (back) {
    auto& b = button(panel, "Back", "Back", {0, 0}, {190, 100}, {300, 120}, kLavender, 50);
    onPress(b, backName, std::move(back));
  }
  if (next) {
    auto& n = button(panel, "Next", nextCaption, {1, 0}, {-190, 100}, {300, 120}, kPink, 50);
    onPress(n, nextName, std::move(next));
    return n;
  }
  return panel;
}

void buildDesigner(Object& canvas, UIHandler& ui, PopCreationHandler& creation, FilePickHandler& files,
                   const std::vector<ToyShape>& shapes, Engine& e) {
  auto fref = refOf(&files);
  auto dref = refOf(&creation);
  auto& screen = fillNode(canvas, "CreatePopUI", false);
  ui.CreatePopUI = screen.ref();
  auto& bg = fillNode(screen, "Background");
  creation.CreationPageSprite = refOf(&bg.add<Image>());

  auto& top = screen.addChild("TopBar");
  place(top, {0, 1}, {1, 1}, {0, -120}, {-80, 170});
  auto& home = button(top, "HomeButton", "Home", {0, 0.5f}, {150, 0}, {250, 130}, kLavender, 52);
  onPress(home, "PopCreationHandler.ForceGoHomeConfirmation", DESIGNER_CALL(ForceGoHomeConfirmation()));
  textAt(top, "Title", "Design", {0.5f, 0.5f}, {60, 0}, {500, 120}, 72, kInk, true);

  // The step panels share the bottom of the screen; the toy sits above them.
  auto stepPanel = [&](const std::string& name, float height) -> Object& {
    auto& p = screen.addChild(name);
    place(p, {0, 0}, {1, 0}, {0, 30 + height * 0.5f}, {-60, height});
    image(p, kCard, 56, true);
    p.setActive(false);
    ui.creationPanels.push_back(p.ref());
    return p;
  };

  // 0: the shape.
  auto& shapesPanel = stepPanel("Shapes", 470);
  for (size_t i = 0; i < shapes.size(); ++i) {
    auto& b = swatch(shapesPanel, shapes[i].name, {0.5f, 1}, {(float(i) - 1) * 260.0f, -200}, 170,
                     hsv(shapes[i].hueStart + 20, 0.35f, 0.98f), ui.AllModelsUIPressed);
    const int index = int(i);
    onPress(b, "PopCreationHandler.ActivatingCurrentPopModel", [dref, index] {
      if (auto* d = dref.get()) d->ActivatingCurrentPopModel(index);
    });
    auto& l = b.addChild("Label");
    l.add<RectTransform>().fill();
    label(l, shapes[i].name.substr(0, 3), 44, kInk, true);
  }
  stepBar(shapesPanel, "Pick a shape", {}, "", DESIGNER_CALL(GoToModelSettings()), "PopCreationHandler.GoToModelSettings");

  // 1: painting, with the palette shared by its five pages.
  auto& paintPanel = stepPanel("Paint", 640);
  auto& palette = paintPanel.addChild("Palette");
  place(palette, {0, 1}, {1, 1}, {0, -280}, {-40, 330});
  const int colours = 27;  // materials 1..27; 0 is the unpainted white
  for (int i = 1; i <= colours; ++i) {
    int c = (i - 1) % 9, r = (i - 1) / 9;
    auto mat = e.resources().material("Materials/" + std::to_string(i));
    Vec4 col = mat ? mat->color : kWhite;
    col.a = 1;
    auto& b = swatch(palette, "Material" + std::to_string(i), {0.5f, 1}, {(c - 4) * 108.0f, -55 - r * 110.0f}, 86, col,
                     ui.AllMaterialsUIPressed);
    if (mat && mat->texture) b.get<Image>()->sprite = spriteFromTexture(mat->texture);
    onPress(b, "PopCreationHandler.MaterialButtonClick", [dref, i] {
      if (auto* d = dref.get()) d->MaterialButtonClick(i);
    });
  }
  struct Page {
    const char* name;
    const char* title;
    std::function<void()> back, next;
    const char *backName, *nextName;
  };
  const Page pages[5] = {
      {"Body", "Colour the tray", DESIGNER_CALL(GoBackToModeSelection()), DESIGNER_CALL(GoToFrontRingSelection()),
       "PopCreationHandler.GoBackToModeSelection", "PopCreationHandler.GoToFrontRingSelection"},
      {"FrontRings", "Paint the front rings", DESIGNER_CALL(GoBackToModelBgSelection()),
       DESIGNER_CALL(GoToBackRingSelection()), "PopCreationHandler.GoBackToModelBgSelection",
       "PopCreationHandler.GoToBackRingSelection"},
      {"BackRings", "Now the back rings", DESIGNER_CALL(GoBackToFrontRingSelection()),
       DESIGNER_CALL(GoToFrontPopSelection()), "PopCreationHandler.GoBackToFrontRingSelection",
       "PopCreationHandler.GoToFrontPopSelection"},
      {"FrontPops", "Paint the front bubbles", DESIGNER_CALL(GoToBackRingSelection()), DESIGNER_CALL(GoToBackPopSelection()),
       "PopCreationHandler.GoToBackRingSelection", "PopCreationHandler.GoToBackPopSelection"},
      {"BackPops", "And the back bubbles", DESIGNER_CALL(GoToFrontPopSelection()),
       DESIGNER_CALL(ActivatingPageBgSettings()), "PopCreationHandler.GoToFrontPopSelection",
       "PopCreationHandler.ActivatingPageBgSettings"},
  };
  for (const Page& p : pages) {
    auto& page = fillNode(paintPanel, p.name, false);
    stepBar(page, p.title, p.back, p.backName, p.next, p.nextName);
    ui.settingPanels.push_back(page.ref());
  }

  // 2: the background picture.
  auto& bgPanel = stepPanel("Backgrounds", 580);
  auto sprites = backgroundSprites(e.resources());
  for (size_t i = 0; i < sprites.size(); ++i) {
    int c = int(i) % 4, r = int(i) / 4;
    auto& b = swatch(bgPanel, "Page" + std::to_string(i), {0.5f, 1}, {(c - 1.5f) * 190.0f, -165 - r * 140.0f}, 112,
                     kWhite, ui.PageSpriteUIPressed);
    b.get<Image>()->sprite = sprites[i];
    const int index = int(i);
    onPress(b, "PopCreationHandler.SpriteButtonClick", [dref, index] {
      if (auto* d = dref.get()) d->SpriteButtonClick(index);
    });
  }
  // Or a picture of the player's own.
  auto& photo = button(bgPanel, "Photo", "Photo", {0.5f, 0}, {0, 100}, {260, 120}, kSky, 46);
  onPress(photo, "FilePickHandler.onClickGallery", [fref] {
    if (auto* f = fref.get()) f->onClickGallery();
  });
  stepBar(bgPanel, "Pick a background", DESIGNER_CALL(GoBackFromPageSettings()), "PopCreationHandler.GoBackFromPageSettings",
          DESIGNER_CALL(GoToSoundSettings()), "PopCreationHandler.GoToSoundSettings");

  // 3: the pop sound.
  auto& soundPanel = stepPanel("Sounds", 470);
  const size_t sounds = gameSounds().popVariants.size();
  for (size_t i = 0; i < sounds; ++i) {
    auto& b = swatch(soundPanel, "Sound" + std::to_string(i), {0.5f, 1},
                     {(float(i) - 0.5f * float(sounds - 1)) * 180.0f, -200}, 140, hsv(200 + 30.0f * float(i), 0.4f, 0.97f),
                     ui.AllSoundSpritePressed);
    const int index = int(i);
    onPress(b, "PopCreationHandler.SoundButtonClick", [dref, index] {
      if (auto* d = dref.get()) d->SoundButtonClick(index);
    });
    auto& l = b.addChild("Label");
    l.add<RectTransform>().fill();
    label(l, std::to_string(i + 1), 56, kInk, true);
  }
  auto& ownSound = button(soundPanel, "OwnSound", "My sound", {0.5f, 0}, {0, 100}, {260, 120}, kSky, 44);
  onPress(ownSound, "FilePickHandler.onClickAudio", [fref] {
    if (auto* f = fref.get()) f->onClickAudio();
  });
  stepBar(soundPanel, "Pick a pop sound", DESIGNER_CALL(GoBackToPageSettings()), "PopCreationHandler.GoBackToPageSettings",
          DESIGNER_CALL(GoToNameSettings()), "PopCreationHandler.GoToNameSettings");

  // 4: the name and the save.
  auto& namePanel = stepPanel("Name", 470);
  auto& fieldObj = namePanel.addChild("NameField");
  placeAt(fieldObj, {0.5f, 1}, {0, -200}, {800, 130});
  image(fieldObj, {0.95f, 0.92f, 0.99f, 1}, 40);
  auto& field = fieldObj.add<InputField>();
  field.characterLimit = 24;
  auto& fieldText = fieldObj.addChild("Text");
  fieldText.add<RectTransform>().fill();
  field.textComponent = refOf(&label(fieldText, "", 56, kInk, true));
  auto& hint = fieldObj.addChild("Placeholder");
  hint.add<RectTransform>().fill();
  field.placeholder = refOf(&label(hint, "Name your toy", 52, kInkSoft));
  creation.name_field = refOf(&field);
  field.onValueChanged.bind("PopCreationHandler.EnterName", [dref](const std::string&) {
    if (auto* d = dref.get()) d->EnterName();
  });
  field.onValueChanged.bind("AllCreatingPops.TypingName", [dref](const std::string& v) {
    if (auto* d = dref.get())
      if (auto* t = d->all_creating_pops.get()) t->TypingName(v);
  });
  auto& save = stepBar(namePanel, "Give it a name", DESIGNER_CALL(GoToSoundSettings()),
                       "PopCreationHandler.GoToSoundSettings", DESIGNER_CALL(SavingCompletePop()),
                       "PopCreationHandler.SavingCompletePop", "Save");
  ui.SaveButton = refOf(save.get<Button>());

  // 5: done.
  auto& done = stepPanel("Completed", 470);
  textAt(done, "Step", "Saved!", {0.5f, 1}, {0, -70}, {900, 100}, 64, kInk, true);
  auto& title = textAt(done, "Title", "", {0.5f, 1}, {0, -180}, {900, 100}, 60, kPink, true);
  ui.CompletedModelTitleText = refOf(title.get<Text>());
  auto& playIt = button(done, "Play", "Play it", {0.5f, 0}, {-200, 100}, {340, 130}, kPink, 54);
  onPress(playIt, "PopCreationHandler.OpenGamePlayFromCreation", DESIGNER_CALL(OpenGamePlayFromCreation()));
  auto& doneHome = button(done, "GoHome", "Home", {0.5f, 0}, {200, 100}, {340, 130}, kLavender, 54);
  onPress(doneHome, "PopCreationHandler.ForcelyGoToHome", DESIGNER_CALL(ForcelyGoToHome()));
  // The turntable once saved.
  auto spin = std::make_shared<AnimController>();
  spin->name = "Showcase";
  auto clip = std::make_shared<AnimClip>();
  clip->name = "Turn";
  clip->length = 6;
  clip->loop = true;
  clip->tracks.push_back({"", AnimProperty::LocalEuler, {{0, Vec4(0, 180, 0, 0)}, {6, Vec4(0, 540, 0, 0)}}});
  spin->states.push_back({"Turn", clip, 1.0f});
  creation.newAnimForRotation = spin;

  // The painting guide: a hint over the toy, once.
  auto& guide = fillNode(screen, "GuideUI", false);
  image(guide, {0.2f, 0.14f, 0.3f, 0.25f}, 0, true);
  ui.GuideUI = guide.ref();
  auto hintCard = [&](const char* name, const char* text, std::function<void()> ok, const char* okName) {
    auto& h = guide.addChild(name);
    placeAt(h, {0.5f, 1}, {0, -340}, {860, 260});
    image(h, kCard, 50, true);
    auto& t = h.addChild("Text");
    place(t, {0, 1}, {1, 1}, {0, -80}, {-60, 110});
    label(t, text, 44, kInk);
    auto& b = button(h, "Ok", "Got it", {0.5f, 0}, {0, 65}, {260, 100}, kMint, 44);
    onPress(b, okName, std::move(ok));
    h.setActive(false);
    return h.ref();
  };
  ui.RingGuide = hintCard("RingGuide", "Drag a finger over the rings to paint them", [] {
    if (auto* u = UIHandler::Instance.get()) u->OpenRingGuide(false);
  }, "UIHandler.OpenRingGuide");
  ui.PopGuide = hintCard("PopGuide", "Drag over the bubbles to paint them", [] {
    if (auto* u = UIHandler::Instance.get()) u->OpenPopGuide(false);
  }, "UIHandler.OpenPopGuide");

  // Leaving the designer asks first; going back to the shapes too.
  Object* panel = nullptr;
  auto& leave = modal(screen, "ForceGoHomePanel", {860, 520}, &panel);
  ui.ForceGoHomePanel = panel->ref();
  textAt(leave, "Question", "Leave without saving?", {0.5f, 1}, {0, -130}, {780, 100}, 58, kInk, true);
  auto leaveRef = panel->ref();
  auto& stayHere = button(leave, "Stay", "Stay", {0.5f, 0}, {-200, 110}, {340, 140}, kMint, 56);
  onPress(stayHere, "UIHandler.DeactivateThisPanel", [leaveRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(leaveRef);
  });
  auto& leaveNow = button(leave, "GoHome", "Leave", {0.5f, 0}, {200, 110}, {340, 140}, kPink, 56);
  onPress(leaveNow, "UIHandler.DeactivateThisPanel", [leaveRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(leaveRef);
  });
  onPress(leaveNow, "PopCreationHandler.ForcelyGoToHome", DESIGNER_CALL(ForcelyGoToHome()));
  auto& backCard = modal(screen, "ForceBackPanel", {860, 520}, &panel);
  ui.ForceBackPanel = panel->ref();
  textAt(backCard, "Question", "Start over with a new shape?", {0.5f, 1}, {0, -130}, {780, 100}, 52, kInk, true);
  auto backRef = panel->ref();
  auto& no = button(backCard, "Stay", "No", {0.5f, 0}, {-200, 110}, {340, 140}, kMint, 56);
  onPress(no, "UIHandler.DeactivateThisPanel", [backRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(backRef);
  });
  auto& yes = button(backCard, "StartOver", "Yes", {0.5f, 0}, {200, 110}, {340, 140}, kPink, 56);
  onPress(yes, "UIHandler.DeactivateThisPanel", [backRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(backRef);
  });
  onPress(yes, "PopCreationHandler.GoBackToModeSelection", DESIGNER_CALL(GoBackToModeSelection()));
}

// The gallery: a scrolled grid of saved toys, rebuilt each time it shows.
Object& buildGallery(Object& menu, const std::vector<ToyShape>& shapes) {
  auto& panel = fillNode(menu, "Gallery", false);
  image(panel, {0.97f, 0.93f, 0.99f, 1}, 0, true);
  textAt(panel, "Title", "My Toys", {0.5f, 1}, {0, -150}, {900, 140}, 96, kInk, true);
  auto& empty = textAt(panel, "Empty", "Toys you design show up here.", {0.5f, 0.5f}, {0, 0}, {900, 100}, 46, kInkSoft);
  auto& view = panel.addChild("Scroll");
  place(view, {0, 0}, {1, 1}, {0, -40}, {-60, -560});
  auto& sv = view.add<ScrollView>();
  auto& content = view.addChild("Content");
  auto& crt = place(content, {0, 1}, {1, 1}, {0, 0}, {0, 400}, {0.5f, 1});
  auto& grid = content.add<GridLayout>();
  grid.cellSize = {310, 390};
  grid.spacing = {25, 30};
  grid.columns = 3;
  sv.content = refOf(&crt);
  auto& all = content.add<MyPopItAll>();
  for (const auto& shape : shapes) all.All_Models.push_back(galleryTemplate(shape));
  auto& hint = panel.add<EmptyHint>();
  hint.list = content.ref();
  hint.hint = empty.ref();
  auto& close = button(panel, "Close", "Back", {0.5f, 0}, {0, 150}, {420, 140}, kLavender, 56);
  auto ref = panel.ref();
  onPress(close, "UIHandler.DeactivateThisPanel", [ref] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(ref);
  });
  return panel;
}

// ---- the first scene ----
void buildLoadingScene(Scene& s) {
  auto& cam = s.addRoot("Main Camera");
  cam.transform.localPosition = {0, 0, -10};
  cam.add<Camera>().clearColor = {0.96f, 0.90f, 0.97f, 1};
  auto& canvas = s.addRoot("Canvas");
  canvas.add<RectTransform>();
  canvas.add<Canvas>();
  textAt(canvas, "Title", "Pop It!", {0.5f, 0.5f}, {0, 120}, {900, 220}, 150, kInk, true);
  textAt(canvas, "Subtitle", "press \xC2\xB7 flip \xC2\xB7 relax", {0.5f, 0.5f}, {0, -40}, {900, 100}, 56, kInkSoft);
  s.addRoot("MainLoading").add<MainLoading>();
}

// ---- the game scene ----
struct GameRefs {
  Object* menu = nullptr;
  Object* gameplay = nullptr;
  Object* stopRelaxing = nullptr;
  Object* stopAdventure = nullptr;
  Object* gameOver = nullptr;
  Object* rate = nullptr;
  Object* leaderboard = nullptr;
  Object* welcome = nullptr;
  Object* loadingArea = nullptr;
  Button* home = nullptr;
};

void buildSound(Object& handlers) {
  const SoundSet& clips = gameSounds();
  auto& so = handlers.addChild("SoundHandler");
  auto& sound = so.add<SoundHandler>();
  auto source = [&](const char* name, float volume) {
    auto& a = so.addChild(name).add<AudioSource>();
    a.volume = volume;
    return refOf(&a);
  };
  sound.BtnSource = source("Buttons", 0.5f);
  sound.PopSource = source("Pops", 0.9f);
  sound.BgMusicSource = source("Music", 0.32f);
  sound.CreatedSuccessSource = source("Jingles", 0.7f);
  sound.BgMusicSource->loop = true;
  sound.BgMusicSource->clip = clips.music;
  sound.all_sound_list = clips.popVariants;
  sound.BtnClip = clips.click;
  sound.CompleteClip = clips.complete;
  sound.GameOverClip = clips.gameOver;
  sound.PopDefaultClip = clips.pop;
  sound.PopClip = clips.pop;
}

void buildMenu(Object& canvas, GameRefs& g, const std::vector<ToyShape>& shapes) {
  auto& menu = fillNode(canvas, "Menu");
  g.menu = &menu;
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
    card.add<Button>().onClick.bind("SoundHandler.PlayBtnSound", clickSound);
    onPress(card, "SoundHandler.PlayBgMusic", [] {
      if (auto* s = SoundHandler::Instance.get()) s->PlayBgMusic();
    });
    card.add<DefaultButtonPressed>().model_index = int32_t(i);
    previewOn(card, shapes[i], 250.0f / std::max(shapes[i].width, shapes[i].height));
    auto& name = card.addChild("Label");
    place(name, {0, 0}, {1, 0}, {0, 45}, {0, 70});
    label(name, shapes[i].name, 46, kInk, true);
  }

  // Adventure: timed levels.
  auto& adventure = button(menu, "Adventure", "Adventure", {0.5f, 1}, {0, -1010}, {760, 170}, kPink, 72);
  onPress(adventure, "AdventureGameHandler.StartAdventureMode", [] {
    if (auto* a = AdventureGameHandler::Instance.get()) a->StartAdventureMode();
  });
  onPress(adventure, "SoundHandler.PlayBgMusic", [] {
    if (auto* s = SoundHandler::Instance.get()) s->PlayBgMusic();
  });
  textAt(menu, "AdventureHint", "Pop every bubble before the clock runs out", {0.5f, 1}, {0, -1130}, {1000, 70}, 40,
         kInkSoft);

  button(menu, "Create", "Design", {0.5f, 1}, {-195, -1275}, {370, 150}, kMint, 60);
  button(menu, "MyToys", "My Toys", {0.5f, 1}, {195, -1275}, {370, 150}, kSky, 60);
  button(menu, "Leaderboard", "Top Countries", {0.5f, 1}, {0, -1450}, {760, 150}, kLavender, 60);

  // The store row along the bottom.
  auto& rate = button(menu, "Rate", "Rate", {0.5f, 0}, {-330, 170}, {290, 130}, kMint, 52);
  onPress(rate, "CorvanMonetization.RateUs", [] {
    if (auto* c = CorvanMonetization::instance.get()) c->RateUs();
  });
  auto& more = button(menu, "MoreApps", "More Apps", {0.5f, 0}, {0, 170}, {290, 130}, kSky, 52);
  onPress(more, "CorvanMonetization.MoreApps", [] {
    if (auto* c = CorvanMonetization::instance.get()) c->MoreApps();
  });
  auto& share = button(menu, "Share", "Share", {0.5f, 0}, {330, 170}, {290, 130}, kPeach, 52);
  onPress(share, "CorvanMonetization.OnAndroidTextSharingClick", [] {
    if (auto* c = CorvanMonetization::instance.get()) c->OnAndroidTextSharingClick();
  });
}

void buildGameplay(Object& canvas, GameRefs& g, UIHandler& ui, PopsGameHandler& pops, AdventureGameHandler& adv) {
  auto& play = fillNode(canvas, "Gameplay", false);
  g.gameplay = &play;
  ui.Gameplay = play.ref();
  auto& bg = fillNode(play, "Background");
  auto& bgImage = bg.add<Image>();
  pops.GameBgImage = refOf(&bgImage);

  // The toy sits in the middle, in canvas pixels; the area is not turned,
  // so the toy's own rest poses are its world angles.
  auto& models = play.addChild("ModelsArea");
  models.transform.localPosition = {0, -60, 0};
  pops.ModelsArea = models.ref();

  auto& top = play.addChild("TopBar");
  place(top, {0, 1}, {1, 1}, {0, -120}, {-80, 170});
  auto& home = button(top, "HomeButton", "Home", {0, 0.5f}, {150, 0}, {250, 130}, kLavender, 52);
  g.home = home.get<Button>();
  pops.HomeButton = refOf(g.home);

  auto& soundBtn = top.addChild("SoundButton");
  placeAt(soundBtn, {1, 0.5f}, {-85, 0}, {130, 130});
  image(soundBtn, kSky, 65);
  soundBtn.add<Button>().onClick.bind("PopsGameHandler.SoundOnOff", [] {
    if (auto* p = PopsGameHandler::Instance.get()) p->SoundOnOff();
  });
  auto& icon = soundBtn.addChild("Icon");
  placeAt(icon, {0.5f, 0.5f}, {0, 0}, {88, 88});
  ui.GamePlaySoundBtn = refOf(&icon.add<Image>());
  ui.SoundOn = soundSprite(true);
  ui.SoundOff = soundSprite(false);

  // Pops so far, in a soft pill under the bar.
  auto& counter = play.addChild("PopCounter");
  placeAt(counter, {0.5f, 0}, {0, 340}, {320, 110});
  image(counter, {1, 1, 1, 0.7f}, 55);
  auto& countText = counter.addChild("Count");
  countText.add<RectTransform>().fill();
  counter.add<PopCounterLabel>().label = refOf(&label(countText, "0", 60, kInk, true));

  auto& spin = button(play, "RotationButton360", "Spin", {0.5f, 0}, {0, 170}, {330, 140}, kPink, 56);
  onPress(spin, "PopsGameHandler.Rotate360", [] {
    if (auto* p = PopsGameHandler::Instance.get()) p->Rotate360();
  });
  adv.RotationButton360 = spin.ref();

  // Adventure's level and clock, centred in the top bar.
  auto& overlay = fillNode(play, "AdventureOverlay", false);
  auto& pill = overlay.addChild("Clock");
  placeAt(pill, {0.5f, 1}, {0, -230}, {420, 250});
  image(pill, {1, 1, 1, 0.78f}, 60);
  auto& level = textAt(pill, "Level", "Level 1", {0.5f, 1}, {0, -55}, {400, 80}, 52, kInkSoft, true);
  auto& timer = textAt(pill, "Timer", "30:<size=60>00</size>", {0.5f, 0}, {0, 80}, {400, 130}, 110, kInk, true);
  adv.ExtraUIForAdventureMode = overlay.ref();
  adv.LevelText = refOf(level.get<Text>());
  adv.TimerText = refOf(timer.get<Text>());
  adv.Totaltime = 30.0f;

  // Leaving relax play: inside the play screen, so going home hides it.
  Object* panel = nullptr;
  auto& leave = modal(play, "StopRelaxing", {860, 560}, &panel);
  g.stopRelaxing = panel;
  ui.StopRelaxing = panel->ref();
  textAt(leave, "Question", "Leave this toy?", {0.5f, 1}, {0, -120}, {780, 100}, 66, kInk, true);
  textAt(leave, "Note", "Your pops go to your country's score.", {0.5f, 1}, {0, -220}, {780, 80}, 40, kInkSoft);
  auto& stay = button(leave, "Stay", "Stay", {0.5f, 0}, {-200, 120}, {340, 140}, kMint, 56);
  onPress(stay, "PopsGameHandler.StayOnGame", [] {
    if (auto* p = PopsGameHandler::Instance.get()) p->StayOnGame();
  });
  auto& go = button(leave, "GoHome", "Home", {0.5f, 0}, {200, 120}, {340, 140}, kPink, 56);
  onPress(go, "UIHandler.ActivateStopRelaxing", [] {
    if (auto* u = UIHandler::Instance.get()) u->ActivateStopRelaxing(false);
  });
  onPress(go, "PopsGameHandler.GoToHome", [] {
    if (auto* p = PopsGameHandler::Instance.get()) p->GoToHome();
  });

  // Leaving adventure: the clock stands still while the player decides.
  auto& quit = modal(play, "StopAdventure", {860, 560}, &panel);
  g.stopAdventure = panel;
  ui.StopAdventure = panel->ref();
  panel->add<TimeScaleSettings>();
  textAt(quit, "Question", "Stop the adventure?", {0.5f, 1}, {0, -120}, {780, 100}, 62, kInk, true);
  textAt(quit, "Note", "The clock waits for you.", {0.5f, 1}, {0, -220}, {780, 80}, 40, kInkSoft);
  auto& goOn = button(quit, "Stay", "Keep going", {0.5f, 0}, {-200, 120}, {340, 140}, kMint, 50);
  onPress(goOn, "AdventureGameHandler.StayOnGame", [] {
    if (auto* a = AdventureGameHandler::Instance.get()) a->StayOnGame();
  });
  auto& stop = button(quit, "GoHome", "Home", {0.5f, 0}, {200, 120}, {340, 140}, kPink, 56);
  onPress(stop, "UIHandler.ActivateStopAdventure", [] {
    if (auto* u = UIHandler::Instance.get()) u->ActivateStopAdventure(false);
  });
  onPress(stop, "AdventureGameHandler.GoToHome", [] {
    if (auto* a = AdventureGameHandler::Instance.get()) a->GoToHome();
  });

  // Game over: the summary, then home or another run.
  auto& over = modal(play, "GameOverPanel", {900, 880}, &panel);
  g.gameOver = panel;
  adv.GameOverPanel = panel->ref();
  textAt(over, "Title", "Time's up!", {0.5f, 1}, {0, -120}, {800, 130}, 96, kInk, true);
  auto row = [&](const char* name, const char* caption, float y) -> Text& {
    auto& r = over.addChild(name);
    place(r, {0, 1}, {1, 1}, {0, y}, {-120, 110});
    image(r, {0.96f, 0.92f, 0.99f, 1}, 40);
    auto& c = r.addChild("Caption");
    place(c, {0, 0}, {1, 1}, {40, 0}, {-80, 0});
    label(c, caption, 48, kInkSoft, false, TextAlign::Left);
    auto& v = r.addChild("Value");
    place(v, {0, 0}, {1, 1}, {-40, 0}, {-80, 0});
    return label(v, "0", 56, kInk, true, TextAlign::Right);
  };
  adv.GameOverLevelText = refOf(&row("Level", "Level reached", -280));
  adv.BubblePressedText = refOf(&row("Bubbles", "Bubbles popped", -410));
  adv.AveragePopText = refOf(&row("Average", "Pops per second", -540));
  auto overRef = panel->ref();
  auto& again = button(over, "Again", "Again", {0.5f, 0}, {-200, 130}, {340, 150}, kMint, 58);
  onPress(again, "UIHandler.DeactivateThisPanel", [overRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(overRef);
  });
  onPress(again, "AdventureGameHandler.DestroyCurrentModel", [] {
    if (auto* a = AdventureGameHandler::Instance.get()) a->DestroyCurrentModel();
  });
  onPress(again, "AdventureGameHandler.StartAdventureMode", [] {
    if (auto* a = AdventureGameHandler::Instance.get()) a->StartAdventureMode();
  });
  auto& overHome = button(over, "GoHome", "Home", {0.5f, 0}, {200, 130}, {340, 150}, kPink, 58);
  onPress(overHome, "UIHandler.DeactivateThisPanel", [overRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(overRef);
  });
  onPress(overHome, "AdventureGameHandler.GoToHome", [] {
    if (auto* a = AdventureGameHandler::Instance.get()) a->GoToHome();
  });
}

void buildGameScene(Scene& s) {
  Engine& e = s.engine();
  registerCatalogue(e.resources());
  const auto& shapes = toyShapes();

  auto& cam = s.addRoot("Main Camera");
  cam.transform.localPosition = {0, 0, -10};
  cam.add<Camera>().clearColor = {0.95f, 0.90f, 0.98f, 1};

  // Controllers first: every singleton registers before anything reads it.
  auto& handlers = s.addRoot("Handlers");
  auto& ui = handlers.addChild("UIHandler").add<UIHandler>();
  buildSound(handlers);
  auto& pops = handlers.addChild("PopsGameHandler").add<PopsGameHandler>();
  for (const auto& shape : shapes) {
    pops.DefaultModels.push_back(playableTemplate(shape));
    pops.MyPopModels.push_back(playableTemplate(shape));
  }
  auto& adv = handlers.addChild("AdventureGameHandler").add<AdventureGameHandler>();
  auto& catalogue = handlers.addChild("MaterialHandler").add<MaterialHandler>();
  catalogue.page_sprites_list = backgroundSprites(e.resources());
  auto& creation = handlers.addChild("PopCreationHandler").add<PopCreationHandler>();
  for (size_t m = 0; m < shapes.size(); ++m) creation.PopModels.push_back(creationTemplate(shapes[m], int(m)));
  auto& files = handlers.addChild("FilePickHandler").add<FilePickHandler>();
  files.pop_handler = refOf(&creation);
  auto& back = handlers.addChild("BackKey").add<BackKey>();

  auto& canvas = s.addRoot("Canvas");
  canvas.add<RectTransform>();
  canvas.add<Canvas>();
  GameRefs g;
  buildMenu(canvas, g, shapes);
  ui.MenuCanvas = g.menu->ref();
  auto dref = refOf(&creation);
  onPress(*g.menu->find("Create"), "PopCreationHandler.ActivateCreatePopUI", DESIGNER_CALL(ActivateCreatePopUI()));
  auto& gallery = buildGallery(*g.menu, shapes);
  auto galleryRef = gallery.ref();
  onPress(*g.menu->find("MyToys"), "Gallery.SetActive", [galleryRef] {
    if (auto* o = galleryRef.get()) o->setActive(true);
  });
  buildGameplay(canvas, g, ui, pops, adv);
  buildDesigner(canvas, ui, creation, files, shapes, e);

  // The rate prompt shows over the exit confirmation.
  Object* panel = nullptr;
  auto& rateCard = modal(canvas, "RataUsPanel", {860, 600}, &panel);
  g.rate = panel;
  ui.RataUsPanel = panel->ref();
  textAt(rateCard, "Question", "Enjoying Pop It?", {0.5f, 1}, {0, -120}, {780, 100}, 66, kInk, true);
  textAt(rateCard, "Note", "A few stars help a lot.", {0.5f, 1}, {0, -220}, {780, 80}, 42, kInkSoft);
  auto& rateNow = button(rateCard, "RateNow", "Rate", {0.5f, 0}, {-200, 130}, {340, 140}, kMint, 56);
  onPress(rateNow, "CorvanMonetization.RateUs", [] {
    if (auto* c = CorvanMonetization::instance.get()) c->RateUs();
  });
  auto closeRate = [] {
    if (auto* u = UIHandler::Instance.get()) u->RateUsPanelActivation(false);
  };
  onPress(rateNow, "UIHandler.RateUsPanelActivation", closeRate);
  auto& later = button(rateCard, "Later", "Later", {0.5f, 0}, {200, 130}, {340, 140}, kLavender, 56);
  onPress(later, "UIHandler.RateUsPanelActivation", closeRate);

  // The leaderboard: shown from the menu, above it.
  auto& board = fillNode(canvas, "LeaderboardPanel");
  g.leaderboard = &board;
  image(board, kDim, 0, true);
  auto& boardCard = buildLeaderboardPanel(board);
  boardCard.get<RectTransform>()->anchoredPosition = {0, 90};
  auto boardRef = board.ref();
  auto closeBoard = [boardRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(boardRef);
  };
  auto& closeBtn = button(board, "Close", "Close", {0.5f, 0}, {0, 150}, {420, 140}, kLavender, 56);
  onPress(closeBtn, "UIHandler.DeactivateThisPanel", closeBoard);
  board.add<HideAtStart>();
  onPress(*g.menu->find("Leaderboard"), "LeaderboardPanel.SetActive", [boardRef] {
    if (auto* b = boardRef.get()) b->setActive(true);
  });

  // Shown at wake by UIHandler; the loading cover lies over the welcome.
  auto& welcomeCard = modal(canvas, "WelcomePanel", {900, 760}, &panel);
  g.welcome = panel;
  ui.WelcomePanel = panel->ref();
  textAt(welcomeCard, "Title", "Welcome!", {0.5f, 1}, {0, -120}, {800, 120}, 84, kInk, true);
  auto& body = welcomeCard.addChild("Body");
  place(body, {0, 1}, {1, 1}, {0, -330}, {-120, 260});
  label(body, "Drag over the bubbles to pop them.\nPop a whole side and it flips!", 42, kInkSoft);
  auto welcomeRef = panel->ref();
  auto closeWelcome = [welcomeRef] {
    if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(welcomeRef);
  };
  auto& letsPop = button(welcomeCard, "Close", "Let's pop", {0.5f, 0}, {0, 130}, {460, 150}, kPink, 60);
  onPress(letsPop, "UIHandler.DeactivateThisPanel", closeWelcome);

  auto& cover = fillNode(canvas, "LoadingArea", false);
  g.loadingArea = &cover;
  ui.LoadingArea = cover.ref();
  image(cover, {0.97f, 0.92f, 0.98f, 1}, 0, true);
  textAt(cover, "Title", "Pop It!", {0.5f, 0.5f}, {0, 240}, {900, 220}, 150, kInk, true);
  textAt(cover, "Subtitle", "press \xC2\xB7 flip \xC2\xB7 relax", {0.5f, 0.5f}, {0, 80}, {900, 100}, 56, kInkSoft);
  auto& barObj = cover.addChild("Progress");
  placeAt(barObj, {0.5f, 0.5f}, {0, -120}, {700, 44});
  image(barObj, {1, 1, 1, 0.9f}, 22);
  auto& bar = barObj.add<ProgressBar>();
  bar.maxValue = 100;
  auto& fill = barObj.addChild("Fill");
  place(fill, {0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
  bar.fill = refOf(&image(fill, kPink, 22));
  auto& finish = button(cover, "LoadingFinishButton", "Play", {0.5f, 0.5f}, {0, -330}, {460, 160}, kPink, 68);
  onPress(finish, "UIHandler.LoadingAreaFinish", [] {
    if (auto* u = UIHandler::Instance.get()) u->LoadingAreaFinish();
  });
  finish.setActive(false);
  auto& loading = cover.add<Loading>();
  loading.LoadingFinshButton = finish.ref();
  auto& coverDriver = cover.add<LoadingCover>();
  coverDriver.bar = refOf(&bar);
  coverDriver.loading = refOf(&loading);

  // The back key, topmost first. The menu has no way back.
  auto ref = [](Object* o) { return o->ref(); };
  back.entries.push_back({ref(g.rate), closeRate});
  back.entries.push_back({ref(g.gameOver), [over = ref(g.gameOver)] {
                            if (auto* o = over.get())
                              if (auto* b = o->find("Card/GoHome")) b->get<Button>()->onClick.invoke();
                          }});
  back.entries.push_back({ref(g.stopRelaxing), [] {
                            if (auto* p = PopsGameHandler::Instance.get()) p->StayOnGame();
                          }});
  back.entries.push_back({ref(g.stopAdventure), [] {
                            if (auto* a = AdventureGameHandler::Instance.get()) a->StayOnGame();
                          }});
  back.entries.push_back({ref(g.loadingArea), [] {}});
  auto closer = [](Ref<Object> o) {
    return [o] {
      if (auto* u = UIHandler::Instance.get()) u->DeactivateThisPanel(o);
    };
  };
  back.entries.push_back({ui.ForceGoHomePanel, closer(ui.ForceGoHomePanel)});
  back.entries.push_back({ui.ForceBackPanel, closer(ui.ForceBackPanel)});
  back.entries.push_back({ui.RingGuide, [] {
                            if (auto* u = UIHandler::Instance.get()) u->OpenRingGuide(false);
                          }});
  back.entries.push_back({ui.PopGuide, [] {
                            if (auto* u = UIHandler::Instance.get()) u->OpenPopGuide(false);
                          }});
  back.entries.push_back({ui.CreatePopUI, DESIGNER_CALL(ForceGoHomeConfirmation())});
  back.entries.push_back({galleryRef, closer(galleryRef)});
  back.entries.push_back({ref(g.welcome), closeWelcome});
  back.entries.push_back({ref(g.leaderboard), closeBoard});
  back.entries.push_back({ref(g.gameplay), [home = refOf(g.home)] {
                            if (auto* h = home.get()) h->onClick.invoke();
                          }});

  auto& services = s.addRoot("Services");
  services.add<PushServiceHandler>().Push_App_Id = e.settings().push.Push_App_Id;
  services.add<PushMessageListener>();
  services.addChild("CountryDetection").add<DemoScoreUpdate>();

  s.addRoot("Monetization").add<CorvanMonetization>();
}

}  // namespace

void registerGameScenes(Engine& engine) {
  engine.registerScene(kFirstScene, buildLoadingScene);
  engine.registerScene(MainLoading::kGameScene, buildGameScene);
}

}  // namespace content
