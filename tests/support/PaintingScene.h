/*
 * Builds a small running scene in which saved toys can be painted and the result read back by
 * name. Constructing the fixture fills the resource catalogue and opens a scene whose builder sets
 * the raw pointers that later calls use. A test then adds a toy under the models object, writes
 * the preference keys for a toy number, and paints with that same number. The painting goes
 * through a forwarding struct into the controller, and the renderer lists kept with each toy show
 * which material every part ended up with.
 */
#pragma once
// A scene for painting saved toys: the catalogue (materials and background
// sprites registered by path), the singletons the painting calls, the play
// screen's background image, and toys with the five part-reference
// components. The preference store is a real SQLite file in a temp folder.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Render.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/creation/FilePickHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/GetterClass.h"
#include "game/toy/MaterialHandler.h"
#include "support/TempDir.h"

// Reaches the relax controller's private painting operations.
namespace game {
struct PopsGameHandlerPainting {
  static void SettingDataInDataBaseModels(PopsGameHandler& h, const GetterClass& items, int32_t index) {
    h.SettingDataInDataBaseModels(items, index);
  }
  static void RingSettings(PopsGameHandler& h, const std::string& list, const RendererList& renderers) {
    h.RingSettings(list, renderers);
  }
  static void BubblesSettings(PopsGameHandler& h, const std::string& list, const RendererList& a,
                              const RendererList& b) {
    h.BubblesSettings(list, a, b);
  }
};
}  // namespace game

namespace testing_support {

// The game's classes, as the tests name them.
using namespace game;

// The same renderers seen two ways: through the getters, as the game reaches them, and as flat
// lists for checking. In the ring and bubble lists entry i belongs to slot i, while body holds a
// single entry. The root is not owned here; it belongs to the scene, so a toy must not outlive its
// PaintingScene.
struct PaintedToy {
  engine::Object* root = nullptr;
  GetterClass getters;
  RendererList body, ringFronts, ringBacks, bubbleFront, bubbleFrontPressed, bubbleBack, bubbleBackPressed;
};

struct PaintingScene {
  // Declared before the engine so that it is destroyed after it: the preference file lives in this
  // folder.
  TempDir dir;
  engine::Runtime engine;
  // These pointers stay null until the scene builder runs, and they point at objects the scene
  // owns.
  MaterialHandler* materials = nullptr;
  SoundHandler* sound = nullptr;
  FilePickHandler* files = nullptr;
  PopsGameHandler* relax = nullptr;
  engine::Image* background = nullptr;
  engine::Object* models = nullptr;
  // Shared by every renderer of every toy, so a part that still reports "Template" after a
  // painting was given no other material.
  std::shared_ptr<engine::Material> templateMaterial = std::make_shared<engine::Material>();

  // Materials/0 .. Materials/(materialCount - 1) and Sprites/0 .. Sprites/(spriteCount - 1).
  explicit PaintingScene(int materialCount = 20, int spriteCount = 6, int soundCount = 4) {
    engine.setPrefs(engine::openSqlitePrefs(dir.path() / "prefs.sqlite"));
    templateMaterial->name = "Template";
    for (int i = 0; i < materialCount; ++i) {
      auto m = std::make_shared<engine::Material>();
      m->name = "Materials/" + std::to_string(i);
      engine.resources().addMaterial(m->name, m);
    }
    for (int i = 0; i < spriteCount; ++i) {
      auto t = std::make_shared<engine::Texture>();
      t->name = "Sprites/" + std::to_string(i);
      auto s = engine::spriteFromTexture(t);
      engine.resources().addSprite(t->name, s);
    }
    // The builder is stored and runs after registration, so soundCount is copied rather than
    // referenced, as the parameter ends with the constructor. The members are reached through this
    // object, which therefore has to stay at its address.
    engine.registerScene("Game", [&, soundCount](engine::Scene& s) {
      auto& controllers = s.addRoot("Controllers");
      materials = &controllers.add<MaterialHandler>();
      sound = &controllers.addChild("Sound").add<SoundHandler>();
      sound->PopSource = engine::refOf(&controllers.find("Sound")->add<engine::AudioSource>());
      for (int i = 0; i < soundCount; ++i) {
        auto c = std::make_shared<engine::AudioClip>();
        // Clips carry a name and nothing else, enough to tell them apart: a count of 4 gives Pop0
        // to Pop3.
        c->name = "Pop" + std::to_string(i);
        sound->all_sound_list.push_back(c);
      }
      // With a soundCount of 0 the default is null instead of a read past the end of an empty
      // list.
      sound->PopDefaultClip = sound->all_sound_list.empty() ? nullptr : sound->all_sound_list[0];
      sound->PopClip = sound->PopDefaultClip;
      files = &controllers.add<FilePickHandler>();
      relax = &controllers.add<PopsGameHandler>();
      auto& canvas = s.addRoot("Canvas");
      canvas.add<engine::Canvas>();
      auto& bg = canvas.addChild("GameBg");
      bg.add<engine::RectTransform>();
      background = &bg.add<engine::Image>();
      relax->GameBgImage = engine::refOf(background);
      models = &s.addRoot("ModelsArea");
    });
    engine.openScene("Game");
  }

  // A toy of `slots` slots, every renderer with the template's material.
  PaintedToy addToy(int slots) {
    PaintedToy t;
    t.root = &models->addChild("Toy");
    // Makes one named child with a mesh renderer, records it in the toy's own list, and returns a
    // second reference for the getter component.
    auto renderer = [&](engine::Object& parent, const std::string& name, RendererList& into) {
      auto& mr = parent.addChild(name).add<engine::MeshRenderer>();
      mr.material = templateMaterial;
      into.push_back(engine::refOf(&mr));
      return engine::refOf(&mr);
    };
    auto& body = t.root->add<BodyGetter>();
    body.Body = renderer(*t.root, "Body", t.body);
    auto& rf = t.root->add<RingFrontGetter>();
    auto& rb = t.root->add<RingBackGetter>();
    auto& bf = t.root->add<BubbleAndPressedFrontGetter>();
    auto& bb = t.root->add<BubbleAndPressedBackGetter>();
    // Each slot adds six renderers, so 2 slots give 12 and the body makes 13; with 0 slots only
    // the body exists and the other lists are empty.
    for (int i = 0; i < slots; ++i) {
      auto& slot = t.root->addChild("Slot" + std::to_string(i));
      rf.RingFronts.push_back(renderer(slot, "RingFront", t.ringFronts));
      rb.RingBacks.push_back(renderer(slot, "RingBack", t.ringBacks));
      bf.BubbleFront.push_back(renderer(slot, "BubbleFront", t.bubbleFront));
      bf.BubbleFrontPressed.push_back(renderer(slot, "BubbleFrontPressed", t.bubbleFrontPressed));
      bb.BubbleBack.push_back(renderer(slot, "BubbleBack", t.bubbleBack));
      bb.BubbleBackPressed.push_back(renderer(slot, "BubbleBackPressed", t.bubbleBackPressed));
    }
    // Taken last, because From is given only the root and the five components must already be
    // there and filled.
    t.getters = GetterClass::From(*t.root);
    return t;
  }

  // Saved toy `n`, written key by key as the designer's save leaves it.
  void saveToy(int32_t n, int32_t texture, int32_t bg, int32_t music, const std::string& ringsFront,
               const std::string& ringsBack, const std::string& bubblesFront, const std::string& bubblesBack,
               const std::string& bgPath = "", const std::string& audioPath = "") {
    auto& p = engine.prefs();
    p.setInt(DataBase::Key("POP_MODEL_", n), 0);
    p.setInt(DataBase::Key("POP_TEXTURE_", n), texture);
    p.setInt(DataBase::Key("POP_BG_", n), bg);
    p.setInt(DataBase::Key("POP_MUSIC_", n), music);
    p.setString(DataBase::Key("RINGS_FRONT_", n), ringsFront);
    p.setString(DataBase::Key("RINGS_BACK_", n), ringsBack);
    p.setString(DataBase::Key("BUBBLE_FRONT_", n), bubblesFront);
    p.setString(DataBase::Key("BUBBLE_BACK_", n), bubblesBack);
    // A path is stored only when the index is -1. With a bg of 3, bgPath is ignored and a path
    // saved earlier under the same number stays in the store; the music line below works the same
    // way.
    if (bg == -1) p.setString(DataBase::Key("POP_BG_FILE_PATH", n), bgPath);
    if (music == -1) p.setString(DataBase::Key("POP_AUDIO_FILE_PATH", n), audioPath);
  }

  void paint(const PaintedToy& toy, int32_t n) {
    PopsGameHandlerPainting::SettingDataInDataBaseModels(*relax, toy.getters, n);
  }
};

// The material names of some renderers ("" for none).
inline std::vector<std::string> materialsOf(const RendererList& list) {
  std::vector<std::string> out;
  // The reference is tested before its material is read. A missing one still adds an entry, so
  // out[i] always describes list[i].
  for (auto& r : list) out.push_back(r && r->material ? r->material->name : "");
  return out;
}

}  // namespace testing_support
