/*
 * Puts a built-in or a saved toy on the play screen for endless popping. Both Play methods check
 * their index, have createModel build the toy, dress the screen, switch to play through UIHandler
 * and rebind the home button. That button leads to ConfirmExit, which blocks popping while it
 * asks; StayOnGame lifts the block, and GoToHome destroys the toy and hands the pops over to the
 * rankings. currentSelectedModel and current_pop_parent carry the toy between these steps.
 */
#include "game/play/PopsGameHandler.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "game/creation/DataBase.h"
#include "game/creation/FilePickHandler.h"
#include "game/leaderboard/HighScores.h"
#include "game/services/CorvanMonetization.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "game/toy/MaterialHandler.h"
#include "game/toy/PopCountHandler.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(PopsGameHandler, Rotate360);
POPIT_OPERATION(PopsGameHandler, SoundOnOff);
POPIT_OPERATION(PopsGameHandler, StayOnGame);
POPIT_OPERATION(PopsGameHandler, GoToHome);

engine::Ref<PopsGameHandler> PopsGameHandler::Instance;

namespace {

// Null when there is no catalogue. BodySettings assigns the result either way, so the body is then
// left without a material.
std::shared_ptr<engine::Material> catalogueMaterial(int32_t index) {
  auto* catalogue = MaterialHandler::Instance.get();
  return catalogue ? catalogue->GetCurrentMaterial(index) : nullptr;
}
}  // namespace

namespace {
const engine::FieldTable<PopsGameHandler> fieldTable(
    {
        {"ModelsArea", &PopsGameHandler::ModelsArea},
        {"DefaultModels", &PopsGameHandler::DefaultModels},
        {"MyPopModels", &PopsGameHandler::MyPopModels},
        {"RateUsCount", &PopsGameHandler::RateUsCount},
        {"currentSelectedModel", &PopsGameHandler::currentSelectedModel},
        {"current_pop_parent", &PopsGameHandler::current_pop_parent},
        {"GameBgImage", &PopsGameHandler::GameBgImage},
        {"HomeButton", &PopsGameHandler::HomeButton},
    },
    {"Instance", &PopsGameHandler::Instance});
}  // namespace

void PopsGameHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void PopsGameHandler::awake() { claimSingleton(Instance); }

// On failure both references keep their old values and the callers return at once, leaving the
// screen as it was. An earlier toy isn't removed here; GoToHome does that.
bool PopsGameHandler::createModel(const std::shared_ptr<engine::Template>& model) {
  auto* area = ModelsArea.get();
  if (!area) {
    engine::debugLog("PopsGameHandler: no models area to create the toy under");
    return false;
  }
  engine::Object* toy = engine::instantiate(model, *area);
  if (!toy) return false;
  currentSelectedModel = toy->ref();
  // A toy without a checker still counts as created, so ConfirmExit, StayOnGame and Rotate360 test
  // this reference before using it.
  current_pop_parent = engine::refOf(toy->get<AllPopChecker>());
  return true;
}

void PopsGameHandler::PlayDefaultModel(int index) {
  // The sign is tested first, because -1 cast to size_t would be a huge number. With three toys, 0
  // to 2 pass and 3 is refused.
  if (index < 0 || static_cast<size_t>(index) >= DefaultModels.size()) {
    engine::debugLog("PlayDefaultModel: no built-in toy at index " + std::to_string(index) + " (there are " +
                     std::to_string(DefaultModels.size()) + "); nothing is played");
    return;
  }
  if (!createModel(DefaultModels[size_t(index)])) return;
  if (auto* bg = GameBgImage.get()) {
    auto* catalogue = MaterialHandler::Instance.get();
    bg->sprite = catalogue ? catalogue->GetCurrentPageSprite(0) : nullptr;
  }
  if (auto* ui = UIHandler::Instance.get()) ui->ActivateGamePlay();
  if (auto* sound = SoundHandler::Instance.get()) sound->SetDefaultPopSound();
  RefreshHomeButtonActions();
}

void PopsGameHandler::PlayMyPopModel(int pref_index) {
  // The saved number leads to a shape, and the shape to a template: if saved toy 5 has shape 2,
  // MyPopModels[2] is created and 5 is used again to restore its look.
  const int32_t shape = DataBase::GetPopModel(pref_index);
  if (shape < 0 || static_cast<size_t>(shape) >= MyPopModels.size()) {
    const std::string why =
        shape == DataBase::DeletedModel ? "it was deleted" : "its shape " + std::to_string(shape) + " has no template";
    engine::debugLog("PlayMyPopModel: saved toy " + std::to_string(pref_index) + " cannot be played: " + why +
                     "; nothing is played");
    return;
  }
  if (!createModel(MyPopModels[size_t(shape)])) return;
  // Needs the toy that createModel has just stored, since the parts to paint are looked up on that
  // object. It runs before ActivateGamePlay, so the paint is applied before the switch to play.
  SettingDataInDataBaseModels(GetterClass::From(*currentSelectedModel), pref_index);
  if (auto* ui = UIHandler::Instance.get()) ui->ActivateGamePlay();
  RefreshHomeButtonActions();
}

void PopsGameHandler::RefreshHomeButtonActions() {
  auto* button = HomeButton.get();
  if (!button) return;
  // This runs on each play. Without clearing, the second play would leave two listeners and one
  // click would run ConfirmExit twice.
  button->onClick.removeAllListeners();
  // The listener keeps a reference and tests it at the click, so it doesn't rely on a bare pointer
  // to this handler.
  auto self = refAs<PopsGameHandler>();
  button->onClick.addListener("PopsGameHandler.ConfirmExit", [self] {
    if (auto* p = self.get()) p->ConfirmExit();
  });
}

void PopsGameHandler::ConfirmExit() {
  auto* ui = UIHandler::Instance.get();
  // GoToHome raises the count, so after two trips home the third exit shows the rate panel and the
  // count starts again from 0. The exit confirmation opens as well.
  if (RateUsCount > 1) {
    RateUsCount = 0;
    if (ui) ui->RateUsPanelActivation(true);
  }
  if (ui) ui->ActivateStopRelaxing(true);
  // Popping stays blocked until StayOnGame sets this back. Leaving through GoToHome needs no
  // reset, because the toy is destroyed and the next one brings its own checker.
  if (auto* checker = current_pop_parent.get()) checker->isPopAllowed = false;
}

void PopsGameHandler::StayOnGame() {
  if (auto* ui = UIHandler::Instance.get()) ui->ActivateStopRelaxing(false);
  if (auto* checker = current_pop_parent.get()) checker->isPopAllowed = true;
}

void PopsGameHandler::GoToHome() {
  ++RateUsCount;
  if (auto* sound = SoundHandler::Instance.get()) sound->StopBgMusic();
  if (auto* ui = UIHandler::Instance.get()) ui->OffGamePlay();
  if (auto* toy = currentSelectedModel.get()) engine().destroy(toy);
  UpdateRankings();
}

void PopsGameHandler::UpdateRankings() {
  // Added to what is still pending (a hand-over whose read failed), not
  // replacing it, so no pops are lost.
  HighScores::HandOverGlobalCounter("PopsGameHandler");
}

void PopsGameHandler::Rotate360() {
  if (auto* checker = current_pop_parent.get()) checker->Rotation360Degree();
}

// The same name reads the setting without an argument and stores it with one, so this flips it.
void PopsGameHandler::SoundOnOff() { SoundHandler::isSoundOn(!SoundHandler::isSoundOn()); }

void PopsGameHandler::RateUs() {
  if (auto* links = CorvanMonetization::instance.get()) links->RateUs();
}

void PopsGameHandler::SettingDataInDataBaseModels(const GetterClass& items, int32_t index) {
  // A gallery sound loads over the next frames; until then the pop sound stays as it was.
  if (DataBase::GetPopMusic(index) == -1) {
    // A saved value of -1 stands for a sound from the player's own files, found by its saved path;
    // other values go to SetPopSound as an index.
    if (auto* files = FilePickHandler::Instance.get()) files->LoadingAudio(DataBase::GetPopAudioFilePath(index));
  } else {
    SettingPopSound(DataBase::GetPopMusic(index));
  }

  if (DataBase::GetPopBg(index) == -1) {
    auto* files = FilePickHandler::Instance.get();
    auto picture = files ? files->LoadingImage(index) : nullptr;
    // Unlike the sound, the picture is assigned at once. When there is none the sprite becomes
    // null, so the last toy's background doesn't stay behind this one.
    if (auto* image = GameBgImage.get()) image->sprite = picture;
  } else {
    BgSpriteSettings(DataBase::GetPopBg(index));
  }

  // Each part is painted only if its getter was found on the toy, so a shape that lacks one of
  // them still gets the rest of its paint.
  if (auto* body = items.body_getter.get()) BodySettings(DataBase::GetPopTexture(index), body->Body);
  if (auto* rings = items.front_ring_getter.get()) RingSettings(DataBase::GetRingsFront(index), rings->RingFronts);
  if (auto* rings = items.back_ring_getter.get()) RingSettings(DataBase::GetRingsBack(index), rings->RingBacks);
  if (auto* bubbles = items.bubble_front_getter.get())
    BubblesSettings(DataBase::GetBubblesFront(index), bubbles->BubbleFront, bubbles->BubbleFrontPressed);
  if (auto* bubbles = items.bubble_back_getter.get())
    BubblesSettings(DataBase::GetBubblesBack(index), bubbles->BubbleBack, bubbles->BubbleBackPressed);
}

void PopsGameHandler::SettingPopSound(int32_t index) {
  if (auto* sound = SoundHandler::Instance.get()) sound->SetPopSound(index);
}

void PopsGameHandler::BgSpriteSettings(int32_t index) {
  auto* catalogue = MaterialHandler::Instance.get();
  if (auto* image = GameBgImage.get()) image->sprite = catalogue ? catalogue->GetCurrentPageSprite(index) : nullptr;
}

void PopsGameHandler::BodySettings(int32_t index, const engine::Ref<engine::MeshRenderer>& mesh_renderer) {
  if (auto* r = mesh_renderer.get()) r->material = catalogueMaterial(index);
}

void PopsGameHandler::RingSettings(const std::string& database_string, const RendererList& mesh_renderers) {
  PaintAppearanceList(database_string, mesh_renderers);
}

void PopsGameHandler::BubblesSettings(const std::string& database_string, const RendererList& mesh_renderer_1,
                                      const RendererList& mesh_renderer_2) {
  // RingSettings passes a single list; here the pressed faces go along in the same call, so one
  // saved string covers both.
  PaintAppearanceList(database_string, mesh_renderer_1, &mesh_renderer_2);
}

}  // namespace game
