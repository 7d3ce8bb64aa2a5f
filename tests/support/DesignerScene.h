#pragma once
// The designer and the gallery on a small scene for tests and benchmarks:
// the screen controller with its panels, the sound controller with
// recorded sources, the catalogue, the designer with creation templates of
// a grid of slots, the media picking and the gallery with entry templates
// of the same grid. The toy under creation faces a camera, so painting goes
// through real pointer events on the part colliders.
#include <memory>
#include <string>
#include <vector>

#include "ToyRecipe.h"
#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/BubbleBackSetter.h"
#include "game/creation/BubbleFrontSetter.h"
#include "game/creation/CreatePop.h"
#include "game/creation/FilePickHandler.h"
#include "game/creation/MyPopItAll.h"
#include "game/creation/MyPopItButton.h"
#include "game/creation/PopCreationHandler.h"
#include "game/creation/RingBackSetter.h"
#include "game/creation/RingFrontSetter.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/GetterClass.h"
#include "game/toy/MaterialHandler.h"

using namespace game;

namespace designertest {

// The game's classes, as the tests name them.

struct Shape {
  int columns = 3;
  int rows = 2;
  int slots() const { return columns * rows; }
};

inline engine::Vec3 slotPosition(const Shape& shape, int i) {
  const float spacing = 1.2f;
  int c = i % shape.columns, r = i / shape.columns;
  return {(c - 0.5f * (shape.columns - 1)) * spacing, (r - 0.5f * (shape.rows - 1)) * spacing, 0.0f};
}

// The catalogue's "missing" look is no material; every template part starts
// with this one, so a test can tell painted from unpainted.
inline std::shared_ptr<engine::Material> templateMaterial() {
  static auto m = [] {
    auto mat = std::make_shared<engine::Material>();
    mat->name = "Template";
    return mat;
  }();
  return m;
}

inline engine::MeshRenderer& addRenderer(engine::Object& o) {
  auto& r = o.add<engine::MeshRenderer>();
  r.mesh = toytest::bubbleMesh();
  r.material = templateMaterial();
  return r;
}

template <class Setter>
void addPart(engine::Object& slot, const char* name, float size, float z) {
  auto& part = slot.addChild(name);
  part.transform.setLocalPosition({0, 0, z});
  addRenderer(part);
  auto& col = part.add<engine::BoxCollider>();
  col.setSize({size, size, 0.1f});
  part.add<Setter>();
}

// A creation template of `shape` with model number `model`.
inline std::shared_ptr<engine::Template> creationTemplate(int model, Shape shape = {}, float flipSeconds = 0.3f) {
  return std::make_shared<engine::Template>("CreatingPop" + std::to_string(model), [=](engine::Object& root) {
    auto& all = root.add<AllCreatingPops>();
    all.model_number = model;
    root.add<engine::Animator>().setController(toytest::flipController(flipSeconds));
    root.add<engine::AudioSource>();
    addRenderer(root.addChild("Body"));
    for (int i = 0; i < shape.slots(); ++i) {
      auto& slot = root.addChild("Slot" + std::to_string(i));
      slot.transform.setLocalPosition(slotPosition(shape, i));
      all.creatingPops.push_back(engine::refOf(&slot.add<CreatePop>()));
      // Rings are wider than bubbles; only one kind takes the pointer at a time.
      addPart<RingFrontSetter>(slot, "FrontRing", 1.0f, -0.05f);
      addPart<RingBackSetter>(slot, "BackRing", 1.0f, 0.05f);
      addPart<BubbleFrontSetter>(slot, "FrontBubble", 0.6f, -0.1f);
      addPart<BubbleBackSetter>(slot, "BackBubble", 0.6f, 0.1f);
    }
  });
}

// A gallery entry template of `shape`: the entry's buttons, label and
// picture, and as its first child the small toy with its part references.
inline std::shared_ptr<engine::Template> galleryTemplate(Shape shape = {}) {
  return std::make_shared<engine::Template>("GalleryEntry", [=](engine::Object& root) {
    root.add<engine::RectTransform>();
    auto& play = root.add<engine::Button>();
    auto& toy = root.addChild("Toy");
    auto& body = toy.add<BodyGetter>();
    auto& rf = toy.add<RingFrontGetter>();
    auto& rb = toy.add<RingBackGetter>();
    auto& bf = toy.add<BubbleAndPressedFrontGetter>();
    auto& bb = toy.add<BubbleAndPressedBackGetter>();
    body.Body = engine::refOf(&addRenderer(toy.addChild("Body")));
    for (int i = 0; i < shape.slots(); ++i) {
      auto& slot = toy.addChild("Slot" + std::to_string(i));
      slot.transform.setLocalPosition(slotPosition(shape, i));
      rf.RingFronts.push_back(engine::refOf(&addRenderer(slot.addChild("FrontRing"))));
      rb.RingBacks.push_back(engine::refOf(&addRenderer(slot.addChild("BackRing"))));
      bf.BubbleFront.push_back(engine::refOf(&addRenderer(slot.addChild("FrontPop"))));
      bf.BubbleFrontPressed.push_back(engine::refOf(&addRenderer(slot.addChild("FrontPopPressed"))));
      bb.BubbleBack.push_back(engine::refOf(&addRenderer(slot.addChild("BackPop"))));
      bb.BubbleBackPressed.push_back(engine::refOf(&addRenderer(slot.addChild("BackPopPressed"))));
    }
    auto& entry = root.add<MyPopItButton>();
    entry.this_button = engine::refOf(&play);
    entry.CrossButton = engine::refOf(&root.addChild("Cross").add<engine::Button>());
    entry.ModelText = engine::refOf(&root.addChild("Name").add<engine::Text>());
    entry.BgImage = engine::refOf(&root.addChild("Background").add<engine::Image>());
  });
}

// A playable template of `shape`: the part references on the root, as the
// relax controller reads them, with a body and raised and pressed renderers.
inline std::shared_ptr<engine::Template> playTemplate(int model, Shape shape = {}) {
  return std::make_shared<engine::Template>("PlayPop" + std::to_string(model), [=](engine::Object& root) {
    root.add<AllPopChecker>();
    auto& body = root.add<BodyGetter>();
    auto& rf = root.add<RingFrontGetter>();
    auto& rb = root.add<RingBackGetter>();
    auto& bf = root.add<BubbleAndPressedFrontGetter>();
    auto& bb = root.add<BubbleAndPressedBackGetter>();
    body.Body = engine::refOf(&addRenderer(root.addChild("Body")));
    for (int i = 0; i < shape.slots(); ++i) {
      auto& slot = root.addChild("Slot" + std::to_string(i));
      rf.RingFronts.push_back(engine::refOf(&addRenderer(slot.addChild("FrontRing"))));
      rb.RingBacks.push_back(engine::refOf(&addRenderer(slot.addChild("BackRing"))));
      bf.BubbleFront.push_back(engine::refOf(&addRenderer(slot.addChild("FrontPop"))));
      bf.BubbleFrontPressed.push_back(engine::refOf(&addRenderer(slot.addChild("FrontPopPressed"))));
      bb.BubbleBack.push_back(engine::refOf(&addRenderer(slot.addChild("BackPop"))));
      bb.BubbleBackPressed.push_back(engine::refOf(&addRenderer(slot.addChild("BackPopPressed"))));
    }
  });
}

inline std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
  return std::make_shared<engine::AudioClip>(engine::AudioClip{name, 48000, 1, std::vector<float>(480, 0.1f)});
}

// Materials 0..materials-1 and background sprites 0..sprites-1.
inline void addCatalogue(engine::Resources& res, int materials = 10, int sprites = 5) {
  for (int i = 0; i < materials; ++i) {
    auto m = std::make_shared<engine::Material>();
    m->name = "Material" + std::to_string(i);
    res.addMaterial("Materials/" + std::to_string(i), m);
  }
  for (int i = 0; i < sprites; ++i) {
    auto t = std::make_shared<engine::Texture>();
    t->name = "Background" + std::to_string(i);
    t->width = t->height = 4;
    t->rgba.assign(64, 200);
    auto s = engine::spriteFromTexture(t);
    s->name = t->name;
    res.addSprite("Sprites/" + std::to_string(i), s);
  }
}

struct Designer {
  UIHandler* ui = nullptr;
  SoundHandler* sound = nullptr;
  MaterialHandler* materials = nullptr;
  PopCreationHandler* designer = nullptr;
  FilePickHandler* files = nullptr;
  MyPopItAll* gallery = nullptr;
  PopsGameHandler* play = nullptr;
  engine::Object* galleryObject = nullptr;
  engine::Object* menu = nullptr;
  engine::Object* creationScreen = nullptr;
  engine::InputField* nameField = nullptr;
  engine::Image* preview = nullptr;
  engine::Button* saveButton = nullptr;
  engine::Text* completedTitle = nullptr;
};

inline engine::Object& panel(engine::Object& parent, const std::string& name, bool active = false) {
  auto& p = parent.addChild(name);
  p.setActive(active);
  return p;
}

inline std::vector<engine::Ref<engine::Object>> marks(engine::Object& parent, const std::string& name, int n) {
  std::vector<engine::Ref<engine::Object>> out;
  for (int i = 0; i < n; ++i) out.push_back(panel(parent, name + std::to_string(i)).ref());
  return out;
}

// Builds the scene's objects; call from a scene recipe. `shapes` gives one
// creation and one gallery template per shape number.
inline Designer buildDesigner(engine::Scene& s, const std::vector<Shape>& shapes = {Shape{}, Shape{2, 2}}) {
  Designer d;
  toytest::addCamera(s);
  addCatalogue(s.engine().resources());

  auto& uiRoot = s.addRoot("UI");
  d.ui = &uiRoot.add<UIHandler>();
  d.menu = &panel(uiRoot, "Menu", true);
  d.ui->MenuCanvas = d.menu->ref();
  d.ui->Gameplay = panel(uiRoot, "Gameplay").ref();
  // Not a UI rectangle: the toy under creation sits in the world where the camera sees it.
  d.creationScreen = &panel(uiRoot, "CreatePopUI");
  d.ui->CreatePopUI = d.creationScreen->ref();
  for (const char* name : {"Shapes", "Settings", "Backgrounds", "Sounds", "Name", "Completed"})
    d.ui->creationPanels.push_back(panel(*d.creationScreen, name).ref());
  auto& settings = *d.ui->creationPanels[1].get();
  for (const char* name : {"Body", "FrontRings", "BackRings", "FrontPops", "BackPops"})
    d.ui->settingPanels.push_back(panel(settings, name).ref());
  d.ui->ForceBackPanel = panel(*d.creationScreen, "ForceBack").ref();
  d.ui->ForceGoHomePanel = panel(*d.creationScreen, "ForceGoHome").ref();
  auto& hl = uiRoot.addChild("Highlights");
  d.ui->AllMaterialsUIPressed = marks(hl, "Material", 9);
  d.ui->AllModelsUIPressed = marks(hl, "Model", int(shapes.size()));
  d.ui->PageSpriteUIPressed = marks(hl, "Page", 5);
  d.ui->AllSoundSpritePressed = marks(hl, "Sound", 4);
  auto& guide = panel(uiRoot, "Guide");
  guide.add<engine::Image>();
  d.ui->GuideUI = guide.ref();
  d.ui->RingGuide = panel(guide, "RingGuide").ref();
  d.ui->PopGuide = panel(guide, "PopGuide").ref();
  auto& namePanel = *d.ui->creationPanels[4].get();
  d.saveButton = &namePanel.addChild("Save").add<engine::Button>();
  d.ui->SaveButton = engine::refOf(d.saveButton);
  d.nameField = &namePanel.addChild("NameField").add<engine::InputField>();
  d.completedTitle = &d.ui->creationPanels[5].get()->addChild("Title").add<engine::Text>();
  d.ui->CompletedModelTitleText = engine::refOf(d.completedTitle);

  auto& soundRoot = s.addRoot("Sound");
  d.sound = &soundRoot.add<SoundHandler>();
  d.sound->BtnSource = engine::refOf(&soundRoot.addChild("BtnSource").add<engine::AudioSource>());
  d.sound->PopSource = engine::refOf(&soundRoot.addChild("PopSource").add<engine::AudioSource>());
  d.sound->BgMusicSource = engine::refOf(&soundRoot.addChild("BgMusicSource").add<engine::AudioSource>());
  d.sound->CreatedSuccessSource = engine::refOf(&soundRoot.addChild("SuccessSource").add<engine::AudioSource>());
  for (int i = 0; i < 4; ++i) d.sound->all_sound_list.push_back(clip("Sound" + std::to_string(i)));
  d.sound->PopClip = d.sound->PopDefaultClip = clip("Pop");
  d.sound->BtnClip = clip("Btn");
  d.sound->CompleteClip = clip("Complete");
  d.sound->GameOverClip = clip("GameOver");

  auto& catalogue = s.addRoot("Catalogue");
  d.materials = &catalogue.add<MaterialHandler>();

  // Outside the creation screen: the menu's button reaches it while the screen is still hidden.
  auto& designerRoot = s.addRoot("Designer");
  d.designer = &designerRoot.add<PopCreationHandler>();
  for (size_t m = 0; m < shapes.size(); ++m) d.designer->PopModels.push_back(creationTemplate(int(m), shapes[m]));
  d.preview = &d.creationScreen->addChild("Preview").add<engine::Image>();
  d.designer->CreationPageSprite = engine::refOf(d.preview);
  d.designer->name_field = engine::refOf(d.nameField);
  auto spin = std::make_shared<engine::AnimController>();
  spin->name = "Showcase";
  spin->states.push_back({"Spin", nullptr, 1.0f});
  d.designer->newAnimForRotation = spin;
  // The scene's bindings of the name field.
  auto designer = engine::refOf(d.designer);
  engine::bindOperation(d.nameField->onValueChanged, "PopCreationHandler.EnterName", designer);
  engine::bindOperation(d.nameField->onValueChanged, "AllCreatingPops.TypingName",
                        engine::OperationTarget::heldBy(designer, &PopCreationHandler::all_creating_pops));
  engine::bindOperation(d.saveButton->onClick, "PopCreationHandler.SavingCompletePop", designer);

  auto& filesRoot = s.addRoot("Files");
  d.files = &filesRoot.add<FilePickHandler>();
  d.files->pop_handler = engine::refOf(d.designer);

  d.galleryObject = &panel(*d.menu, "Gallery");
  d.gallery = &d.galleryObject->add<MyPopItAll>();
  for (auto& shape : shapes) d.gallery->All_Models.push_back(galleryTemplate(shape));

  auto& playRoot = s.addRoot("Play");
  d.play = &playRoot.add<PopsGameHandler>();
  d.play->ModelsArea = playRoot.addChild("Models").ref();
  for (size_t m = 0; m < shapes.size(); ++m) d.play->MyPopModels.push_back(playTemplate(int(m), shapes[m]));
  d.play->GameBgImage = engine::refOf(&d.ui->Gameplay->addChild("Background").add<engine::Image>());
  return d;
}

// The toy relax play runs now: its template's name and its body's material.
inline std::string playedToy(const Designer& d) {
  auto* toy = d.play->currentSelectedModel.get();
  if (!toy) return "none";
  auto* body = toy->get<BodyGetter>();
  auto* r = body ? body->Body.get() : nullptr;
  return toy->name + " " + (r && r->material ? r->material->name : "-");
}

// Where a part's collider lies on the screen.
inline engine::Vec2 screenPointOf(engine::Engine& e, engine::Object& part) {
  auto* col = part.get<engine::BoxCollider>();
  return col->screenRect(*engine::Camera::main(), e.screenSize()).center();
}

// Slot i's part object of the toy under creation ("FrontRing", "BackBubble", ...).
inline engine::Object& part(AllCreatingPops& toy, int slot, const char* name) {
  return *toy.creatingPops[size_t(slot)]->object().find(name);
}

// How many times a clip was played on the source object named `source`.
inline int playedCount(engine::Engine& e, const std::string& clipName, const std::string& sourceEnd = "") {
  auto& rec = static_cast<engine::RecordingAudio&>(e.audio());
  int n = 0;
  for (auto& p : rec.played)
    if (p.clip == clipName && (sourceEnd.empty() || p.source.ends_with(sourceEnd))) ++n;
  return n;
}

}  // namespace designertest
