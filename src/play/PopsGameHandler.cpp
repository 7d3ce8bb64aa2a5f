/*
 * Puts a saved toy and its screen back as they were stored under one index.
 * SettingDataInDataBaseModels reads the stored values from DataBase and passes them to small
 * setters: sound goes to the sound handler, the background to GameBgImage, and the paint to the
 * renderers reached through the getters it is given. Handlers and getters are checked before use,
 * so a missing one affects its own part while the others are still restored.
 */
#include "play/PopsGameHandler.h"

#include "creation/DataBase.h"
#include "creation/FilePickHandler.h"
#include "platform/Inspect.h"
#include "platform/Statics.h"
#include "shell/SoundHandler.h"
#include "toy/MaterialHandler.h"

engine::Ref<PopsGameHandler> PopsGameHandler::Instance;

namespace {
// Gives the static a name, a JSON view and a reset; once reset, the next object to awake can take
// Instance.
engine::RegisterStatic instanceField(
    "PopsGameHandler.Instance", [] { return engine::Inspector::toJson(PopsGameHandler::Instance); },
    [] { PopsGameHandler::Instance.reset(); });

// Null without a catalogue, and BodySettings assigns that null instead of keeping the previous
// material.
std::shared_ptr<engine::Material> catalogueMaterial(int32_t index) {
  auto* catalogue = MaterialHandler::Instance.get();
  return catalogue ? catalogue->GetCurrentMaterial(index) : nullptr;
}
}  // namespace

void PopsGameHandler::inspect(engine::Inspector& out) const { out.field("GameBgImage", GameBgImage); }

void PopsGameHandler::awake() {
  // The first to awake holds Instance; later ones leave it alone while it is set.
  if (!Instance) Instance = refAs<PopsGameHandler>();
}

void PopsGameHandler::SettingDataInDataBaseModels(const GetterClass& items, int32_t index) {
  // A gallery sound loads over the next frames; until then the pop sound stays as it was.
  if (DataBase::GetPopMusic(index) == -1) {
    if (auto* files = FilePickHandler::Instance.get()) files->LoadingAudio(DataBase::GetPopAudioFilePath(index));
  } else {
    SettingPopSound(DataBase::GetPopMusic(index));
  }

  // -1 means a picked picture, loaded by the toy's own index; another number, say 4, is looked up
  // as catalogue sprite 4.
  if (DataBase::GetPopBg(index) == -1) {
    auto* files = FilePickHandler::Instance.get();
    auto picture = files ? files->LoadingImage(index) : nullptr;
    // Assigned even when null, so a picture that fails to load does not leave the previous toy's
    // background showing.
    if (auto* image = GameBgImage.get()) image->sprite = picture;
  } else {
    BgSpriteSettings(DataBase::GetPopBg(index));
  }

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
  // One string paints both lists in a single call; the second is passed by pointer because
  // RingSettings has none to give.
  PaintAppearanceList(database_string, mesh_renderer_1, &mesh_renderer_2);
}
