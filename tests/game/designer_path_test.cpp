// A toy designed in the real Game scene the way a player does it, through
// taps and a held finger only: a shape, both questions (leave, start over)
// answered both ways, every part painted (the guide put away by painting),
// a background, a pop sound, a name, the save; then the gallery lists it
// painted, playing it shows its paint, background and pop sound, and the
// cross deletes it for good.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "content/art/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Render.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/CreatePop.h"
#include "game/creation/DataBase.h"
#include "game/creation/MyPopItButton.h"
#include "game/creation/PopCreationHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/BubbleAndPressedBackGetter.h"
#include "game/toy/BubbleAndPressedFrontGetter.h"
#include "game/toy/MaterialHandler.h"
#include "game/toy/RingBackGetter.h"
#include "game/toy/RingFrontGetter.h"
#include "support/RealGame.h"

using namespace engine;
using namespace game;

namespace {

const std::string kDesigner = "Canvas/CreatePopUI/";
const std::string kOverlay = "Canvas/CreatePopUIOverlay/";

// The colours each part is painted with; 0 is unpainted.
constexpr int kBody = 5, kFrontRings = 3, kBackRings = 9, kFrontBubbles = 12, kBackBubbles = 18;
constexpr int kBackground = 3, kSound = 2;

enum class Part { FrontRing, BackRing, FrontBubble, BackBubble };

struct DesignerPath : ::testing::Test, testing_support::RealGame {
  RecordingAudio& audio() { return static_cast<RecordingAudio&>(engine.audio()); }
  PopCreationHandler& designer() { return *at("Handlers/PopCreationHandler").get<PopCreationHandler>(); }
  AllCreatingPops* toyUnderCreation() { return designer().all_creating_pops.get(); }
  // Materials by name, so that a failure reads.
  std::string material(int i) { return nameOf(engine.resources().material("Materials/" + std::to_string(i))); }
  static std::string nameOf(const std::shared_ptr<Material>& m) { return m ? m->name : "none"; }
  bool shown(const std::string& path) { return at(path).activeInHierarchy(); }

  Object* part(CreatePop& slot, Part p) {
    BoxCollider* c = p == Part::FrontRing     ? slot.FrontRingCollider.get()
                     : p == Part::BackRing    ? slot.BackRingCollider.get()
                     : p == Part::FrontBubble ? slot.FrontBubbleCollider.get()
                                              : slot.BackBubbleCollider.get();
    return c ? &c->object() : nullptr;
  }
  // A held finger over every part of that kind, one after another.
  void paintAll(Part p) {
    AllCreatingPops* toy = toyUnderCreation();
    ASSERT_NE(toy, nullptr);
    bool pressed = false;
    for (auto& slot : toy->creatingPops) {
      Object* o = part(*slot, p);
      ASSERT_NE(o, nullptr);
      engine.pointer().moveTo(o->get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()).center());
      if (!pressed) engine.pointer().press();
      pressed = true;
      engine.frame(kFrame);
    }
    engine.pointer().release();
    engine.frame(kFrame);
  }
  // The material of every part of that kind on the toy under creation.
  void expectPainted(Part p, int colour) {
    for (auto& slot : toyUnderCreation()->creatingPops) {
      auto* r = part(*slot, p)->get<MeshRenderer>();
      EXPECT_EQ(nameOf(r->material), material(colour)) << part(*slot, p)->path();
    }
  }
  void expectAll(const std::vector<Ref<MeshRenderer>>& parts, int colour, const char* what) {
    ASSERT_FALSE(parts.empty()) << what;
    for (auto& r : parts) {
      ASSERT_TRUE(r) << what;
      EXPECT_EQ(nameOf(r->material), material(colour)) << what;
    }
  }
  // A whole toy designed the quick way, up to its name step.
  void toNameStep() {
    toMenu();
    tap("Canvas/Menu/Create");
    tap(kDesigner + "Shapes/List/Grid/Hexagon/Button");
    tap(kDesigner + "Shapes/Next");
    tap(kDesigner + "Paint/Palette/Material" + std::to_string(kBody) + "/Button");
    tap(kDesigner + "Paint/Body/Next");
    const std::pair<Part, const char*> steps[] = {{Part::FrontRing, "FrontRings"},
                                                  {Part::BackRing, "BackRings"},
                                                  {Part::FrontBubble, "FrontPops"},
                                                  {Part::BackBubble, "BackPops"}};
    for (auto [part, step] : steps) {
      paintAll(part);
      tap(kDesigner + "Paint/" + step + "/Next");
      frames(45);
    }
    tap(kDesigner + "Backgrounds/Next");
    tap(kDesigner + "Sounds/Next");
    ASSERT_TRUE(shown(kDesigner + "Name"));
  }
  int clicksSince(size_t from) {
    int n = 0;
    for (size_t i = from; i < audio().played.size(); ++i) n += audio().played[i].clip == "Click";
    return n;
  }
};

TEST_F(DesignerPath, ADesignedToyIsSavedListedPlayedAndDeleted) {
  toMenu();
  tap("Canvas/Menu/Create");
  ASSERT_TRUE(shown(kDesigner + "Shapes"));
  // The shapes come in a grid of which two full rows show at once, and the
  // last shape is reached by scrolling.
  {
    const Rect view = uiScreenRect(engine, at(kDesigner + "Shapes/List"));
    int inView = 0;
    for (const auto& card : at(kDesigner + "Shapes/List/Grid").children()) {
      const Rect r = uiScreenRect(engine, *card);
      inView += r.y >= view.y - 0.5f && r.y + r.h <= view.y + view.h + 0.5f;
    }
    EXPECT_GE(inView, 2 * at(kDesigner + "Shapes/List/Grid").get<GridLayout>()->columns);
    Object& last = *at(kDesigner + "Shapes/List/Grid").children().back();
    ASSERT_TRUE(scrollIntoView(last.path() + "/Button"));
    tap(last.path() + "/Button");
    EXPECT_TRUE(shown(last.path() + "/Selected"));
    ASSERT_TRUE(scrollIntoView(kDesigner + "Shapes/List/Grid/Hexagon/Button"));
  }
  tap(kDesigner + "Shapes/List/Grid/Hexagon/Button");
  ASSERT_NE(toyUnderCreation(), nullptr);
  EXPECT_EQ(toyUnderCreation()->model_number, 1);
  EXPECT_TRUE(shown(kDesigner + "Shapes/List/Grid/Hexagon/Selected"));
  EXPECT_FALSE(shown(kDesigner + "Shapes/List/Grid/Square/Selected"));

  // The leave question, answered "stay": nothing changes.
  tap(kDesigner + "TopBar/HomeButton");
  ASSERT_TRUE(shown(kOverlay + "ForceGoHomePanel"));
  tap(kOverlay + "ForceGoHomePanel/Card/Stay");
  EXPECT_FALSE(shown(kOverlay + "ForceGoHomePanel"));
  ASSERT_TRUE(shown(kDesigner + "Shapes"));
  EXPECT_EQ(toyUnderCreation()->model_number, 1);

  // The body, then the start-over question: "stay" keeps the paint, "start
  // over" goes back to the shapes with a fresh toy of shape 0.
  tap(kDesigner + "Shapes/Next");
  ASSERT_TRUE(shown(kDesigner + "Paint/Body"));
  tap(kDesigner + "Paint/Palette/Material" + std::to_string(kBody) + "/Button");
  auto* body = toyUnderCreation()->object().child(0)->get<MeshRenderer>();
  EXPECT_EQ(nameOf(body->material), material(kBody));
  tap(kDesigner + "Paint/Body/Back");
  ASSERT_TRUE(shown(kOverlay + "ForceBackPanel"));
  EXPECT_TRUE(shown(kDesigner + "Paint/Body"));
  EXPECT_EQ(designer().creationIndex, 1);
  tap(kOverlay + "ForceBackPanel/Card/Stay");
  EXPECT_FALSE(shown(kOverlay + "ForceBackPanel"));
  EXPECT_TRUE(shown(kDesigner + "Paint/Body"));
  EXPECT_EQ(nameOf(toyUnderCreation()->object().child(0)->get<MeshRenderer>()->material), material(kBody));
  tap(kDesigner + "Paint/Body/Back");
  size_t before = audio().played.size();
  tap(kOverlay + "ForceBackPanel/Card/StartOver");
  EXPECT_EQ(clicksSince(before), 1) << "one click, from picking the shape";
  EXPECT_FALSE(shown(kOverlay + "ForceBackPanel"));
  ASSERT_TRUE(shown(kDesigner + "Shapes"));
  EXPECT_EQ(designer().creationIndex, 0);
  EXPECT_EQ(toyUnderCreation()->model_number, 0);
  EXPECT_NE(nameOf(toyUnderCreation()->object().child(0)->get<MeshRenderer>()->material), material(kBody));

  // Again, for good.
  tap(kDesigner + "Shapes/List/Grid/Hexagon/Button");
  tap(kDesigner + "Shapes/Next");
  tap(kDesigner + "Paint/Palette/Material" + std::to_string(kBody) + "/Button");
  tap(kDesigner + "Paint/Body/Next");

  // Front rings, with the guide's hint up: painting puts it away.
  ASSERT_TRUE(shown(kOverlay + "GuideUI/RingGuide"));
  tap(kDesigner + "Paint/Palette/Material" + std::to_string(kFrontRings) + "/Button");
  paintAll(Part::FrontRing);
  expectPainted(Part::FrontRing, kFrontRings);
  EXPECT_FALSE(shown(kOverlay + "GuideUI/RingGuide"));
  tap(kDesigner + "Paint/FrontRings/Next");
  frames(45);  // the toy turns to its back

  tap(kDesigner + "Paint/Palette/Material" + std::to_string(kBackRings) + "/Button");
  paintAll(Part::BackRing);
  expectPainted(Part::BackRing, kBackRings);
  // Leaving is asked here too, and staying keeps the step and the paint.
  tap(kDesigner + "TopBar/HomeButton");
  ASSERT_TRUE(shown(kOverlay + "ForceGoHomePanel"));
  engine.pressBack();
  frames(2);
  EXPECT_FALSE(shown(kOverlay + "ForceGoHomePanel"));
  EXPECT_TRUE(shown(kDesigner + "Paint/BackRings"));
  expectPainted(Part::BackRing, kBackRings);
  tap(kDesigner + "Paint/BackRings/Next");
  frames(45);

  ASSERT_TRUE(shown(kOverlay + "GuideUI/PopGuide"));
  tap(kDesigner + "Paint/Palette/Material" + std::to_string(kFrontBubbles) + "/Button");
  paintAll(Part::FrontBubble);
  expectPainted(Part::FrontBubble, kFrontBubbles);
  EXPECT_TRUE(DataBase::IsGuideCompleted());
  EXPECT_FALSE(shown(kOverlay + "GuideUI"));
  tap(kDesigner + "Paint/FrontPops/Next");
  frames(45);

  tap(kDesigner + "Paint/Palette/Material" + std::to_string(kBackBubbles) + "/Button");
  paintAll(Part::BackBubble);
  expectPainted(Part::BackBubble, kBackBubbles);
  tap(kDesigner + "Paint/BackPops/Next");
  frames(45);

  // Background and pop sound: the preview shows the one, the toy sounds the other.
  ASSERT_TRUE(shown(kDesigner + "Backgrounds"));
  tap(kDesigner + "Backgrounds/Page" + std::to_string(kBackground) + "/Button");
  auto* catalogue = MaterialHandler::Instance.get();
  ASSERT_NE(catalogue, nullptr);
  const auto background = catalogue->page_sprites_list.at(kBackground);
  EXPECT_EQ(designer().CreationPageSprite->sprite, background);
  tap(kDesigner + "Backgrounds/Next");
  ASSERT_TRUE(shown(kDesigner + "Sounds"));
  const std::string soundName = content::gameSounds().popVariants.at(kSound)->name;
  // Each sound is named, with a play mark, since a tap plays it.
  for (size_t i = 0; i < content::gameSounds().popVariants.size(); ++i) {
    const std::string card = kDesigner + "Sounds/Sound" + std::to_string(i) + "/Button/";
    const std::string name = at(card + "Label").get<Text>()->text;
    EXPECT_FALSE(name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) << card << name;
    EXPECT_TRUE(shown(card + "Play") && at(card + "Play").get<Image>()->sprite) << card;
  }
  before = audio().played.size();
  tap(kDesigner + "Sounds/Sound" + std::to_string(kSound) + "/Button");
  ASSERT_GT(audio().played.size(), before);
  EXPECT_EQ(audio().played.back().clip, soundName);
  tap(kDesigner + "Sounds/Next");

  // The name, and the save: one click, then the completion jingle.
  ASSERT_TRUE(shown(kDesigner + "Name"));
  EXPECT_FALSE(at(kDesigner + "Name/Next").get<Button>()->interactable);
  // While the name is empty the line under it says why Save waits; then
  // it counts the letters left.
  EXPECT_EQ(at(kDesigner + "Name/NameHelp").get<Text>()->text, "Type a name to save your toy");
  tap(kDesigner + "Name/NameField");
  engine.typeText("Berry Sky");
  frames(1);
  ASSERT_TRUE(at(kDesigner + "Name/Next").get<Button>()->interactable);
  const int limit = at(kDesigner + "Name/NameField").get<InputField>()->characterLimit;
  EXPECT_EQ(at(kDesigner + "Name/NameHelp").get<Text>()->text, std::to_string(limit - 9) + " letters left");
  before = audio().played.size();
  tap(kDesigner + "Name/Next");
  EXPECT_EQ(clicksSince(before), 1);
  ASSERT_TRUE(shown(kDesigner + "Completed"));
  EXPECT_EQ(at(kDesigner + "Completed/Title").get<Text>()->text, "Berry Sky");
  ASSERT_EQ(DataBase::GetCurrentPopNumber(), 1);
  EXPECT_EQ(DataBase::GetPopName(0), "Berry Sky");
  tap(kDesigner + "Completed/GoHome");
  ASSERT_TRUE(shown("Canvas/Menu"));
  EXPECT_FALSE(shown(kDesigner));

  // The gallery lists it, painted, on its background, with its name.
  tap("Canvas/Menu/MyToys");
  frames(2);
  const std::string entryPath = "Canvas/Menu/Gallery/Scroll/Content/GalleryHexagon";
  ASSERT_EQ(at("Canvas/Menu/Gallery/Scroll/Content").children().size(), 1u);
  auto* entry = at(entryPath).get<MyPopItButton>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->model_index, 0);
  EXPECT_EQ(entry->ModelText->text, "Berry Sky");
  EXPECT_EQ(entry->BgImage->sprite, background);
  Object& small = at(entryPath + "/Toy");
  EXPECT_EQ(nameOf(small.get<BodyGetter>()->Body->material), material(kBody));
  expectAll(small.get<RingFrontGetter>()->RingFronts, kFrontRings, "gallery front rings");
  expectAll(small.get<RingBackGetter>()->RingBacks, kBackRings, "gallery back rings");
  expectAll(small.get<BubbleAndPressedFrontGetter>()->BubbleFront, kFrontBubbles, "gallery front bubbles");
  expectAll(small.get<BubbleAndPressedBackGetter>()->BubbleBack, kBackBubbles, "gallery back bubbles");

  // Played: its paint, its background, its pop sound.
  tap(entryPath);
  frames(2);
  ASSERT_TRUE(shown("Canvas/Gameplay"));
  auto* pops = PopsGameHandler::Instance.get();
  ASSERT_NE(pops, nullptr);
  AllPopChecker* toy = pops->current_pop_parent.get();
  ASSERT_NE(toy, nullptr);
  Object& played = toy->object();
  EXPECT_EQ(nameOf(played.get<BodyGetter>()->Body->material), material(kBody));
  expectAll(played.get<RingFrontGetter>()->RingFronts, kFrontRings, "front rings");
  expectAll(played.get<RingBackGetter>()->RingBacks, kBackRings, "back rings");
  expectAll(played.get<BubbleAndPressedFrontGetter>()->BubbleFront, kFrontBubbles, "front bubbles");
  expectAll(played.get<BubbleAndPressedFrontGetter>()->BubbleFrontPressed, kFrontBubbles, "pressed front bubbles");
  expectAll(played.get<BubbleAndPressedBackGetter>()->BubbleBack, kBackBubbles, "back bubbles");
  expectAll(played.get<BubbleAndPressedBackGetter>()->BubbleBackPressed, kBackBubbles, "pressed back bubbles");
  EXPECT_EQ(pops->GameBgImage->sprite, background);
  before = audio().played.size();
  auto* bubble = toy->AllPops.at(0)->object().get<BoxCollider>();
  engine.pointer().moveTo(bubble->screenRect(*Camera::main(), engine.screenSize()).center());
  engine.pointer().press();
  frames(1);
  engine.pointer().release();
  frames(1);
  // One of that pop's takes ("Pop Bright", "Pop Bright 2", ...).
  bool heard = false;
  for (size_t i = before; i < audio().played.size(); ++i)
    heard |=
        audio().played[i].clip.rfind(soundName, 0) == 0 && audio().played[i].source == "Handlers/SoundHandler/Pops";
  EXPECT_TRUE(heard) << "the pop sounds as " << soundName;

  tap("Canvas/Gameplay/TopBar/HomeButton");
  if (shown("Canvas/RataUsPanel")) tap("Canvas/RataUsPanel/Card/Later");
  tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
  ASSERT_TRUE(shown("Canvas/Menu"));

  // Deleted from the gallery: gone at once, and for good.
  tap("Canvas/Menu/MyToys");
  frames(2);
  ASSERT_TRUE(shown(entryPath));
  // The bin asks first; keeping it changes nothing. Each tap clicks.
  before = audio().played.size();
  tap(entryPath + "/Bin");
  ASSERT_TRUE(shown(entryPath + "/Ask"));
  tap(entryPath + "/Ask/Keep");
  EXPECT_FALSE(shown(entryPath + "/Ask"));
  EXPECT_EQ(DataBase::GetPopModel(0), 1);
  tap(entryPath + "/Bin");
  tap(entryPath + "/Ask/Delete");
  EXPECT_EQ(clicksSince(before), 4);
  frames(2);
  EXPECT_EQ(engine.find(entryPath), nullptr);
  EXPECT_EQ(DataBase::GetPopModel(0), 400);
  EXPECT_TRUE(shown("Canvas/Menu/Gallery/Empty"));
  tap("Canvas/Menu/Gallery/Close");
  tap("Canvas/Menu/MyToys");
  frames(2);
  EXPECT_EQ(at("Canvas/Menu/Gallery/Scroll/Content").children().size(), 0u);
  EXPECT_TRUE(shown("Canvas/Menu/Gallery/Empty"));
}

}  // namespace

namespace {

// Names in the scripts of the game's languages go in as typed, are saved and
// listed so; a letter that no font of the game has is refused as it is typed,
// and the line under the field says why until the name changes again.
TEST_F(DesignerPath, NamesInEveryScriptAreKeptAndALetterNoFontHasIsRefused) {
  toNameStep();
  const std::string field = kDesigner + "Name/NameField", help = kDesigner + "Name/NameHelp";
  auto* input = at(field).get<InputField>();
  tap(field);
  struct Name {
    const char* script;
    std::string text;
  };
  const std::vector<Name> names = {
      {"Japanese", "\xE6\x98\x9F\xE3\x81\xBB\xE3\x81\x97"},
      {"Korean", "\xEB\xB3\x84\xEB\xB9\x9B"},
      {"Hindi", "\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xB0\xE0\xA4\xBE"},
      {"Arabic", "\xD9\x86\xD8\xAC\xD9\x85\xD8\xA9"},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.script);
    engine.typeText(n.text);
    frames(1);
    EXPECT_EQ(input->text(), n.text);
    EXPECT_EQ(input->refused, 0u);
    EXPECT_NE(at(help).get<Text>()->text, "That letter can't be shown here");
    for (size_t i = 0; i < n.text.size(); ++i) engine.typeText("\b");
    frames(1);
    ASSERT_EQ(input->text(), "");
  }
  // An Egyptian hieroglyph between two letters: the letters go in, it does not.
  engine.typeText("\xD9\x86\xF0\x93\x80\x80\xD8\xAC");
  frames(1);
  EXPECT_EQ(input->text(), "\xD9\x86\xD8\xAC");
  EXPECT_EQ(input->refused, 0x13000u);
  EXPECT_EQ(at(help).get<Text>()->text, "That letter can't be shown here");
  engine.typeText("\xD9\x85\xD8\xA9 \xE6\x98\x9F");
  frames(1);
  EXPECT_EQ(at(help).get<Text>()->text, std::to_string(input->characterLimit - 6) + " letters left");

  // Saved and listed as typed; the Arabic name reads from the right.
  const std::string name = "\xD9\x86\xD8\xAC\xD9\x85\xD8\xA9 \xE6\x98\x9F";
  tap(kDesigner + "Name/Next");
  ASSERT_TRUE(shown(kDesigner + "Completed"));
  EXPECT_EQ(at(kDesigner + "Completed/Title").get<Text>()->text, name);
  EXPECT_EQ(DataBase::GetPopName(0), name);
  tap(kDesigner + "Completed/GoHome");
  tap("Canvas/Menu/MyToys");
  frames(2);
  auto* entry = at("Canvas/Menu/Gallery/Scroll/Content/GalleryHexagon").get<MyPopItButton>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ModelText->text, name);
  EXPECT_TRUE(entry->ModelText->rightToLeft());
}

}  // namespace
