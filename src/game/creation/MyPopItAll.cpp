/*
 * Rebuilds the gallery from the preference store whenever the component is enabled. It walks the
 * toy numbers below the saved counter, makes an entry from the template of each toy's shape, then
 * fills in the entry's button and paints its small toy. The entries are remembered in
 * my_stored_popits so that the next showing can destroy them. Missing parts, such as a button,
 * label or getter, are skipped one by one, and the rest of the entry is still filled.
 */
#include "game/creation/MyPopItAll.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "game/creation/DataBase.h"
#include "game/creation/FilePickHandler.h"
#include "game/toy/AppearanceList.h"
#include "game/toy/MaterialHandler.h"

namespace game {

namespace {
// Gives null when no catalogue is present, and BodySettings then assigns that null to the
// renderer.
std::shared_ptr<engine::Material> materialAt(int32_t index) {
  auto* catalogue = MaterialHandler::Instance.get();
  return catalogue ? catalogue->GetCurrentMaterial(index) : nullptr;
}
}  // namespace

namespace {
const engine::FieldTable<MyPopItAll> fieldTable = {
    {"TotalPrefs", &MyPopItAll::TotalPrefs},
    {"All_Models", &MyPopItAll::All_Models},
    {"my_stored_popits", &MyPopItAll::my_stored_popits},
};
}  // namespace

void MyPopItAll::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

// The counter is read first because it bounds the loop in GettingAllModels. Clearing has to come
// before building, or the new entries would be destroyed with the old ones.
void MyPopItAll::onEnable() {
  TotalPrefs = DataBase::GetCurrentPopNumber();
  ClearModelsFirst();
  GettingAllModels();
}

// An entry may already be gone, so each reference is checked before its object is destroyed.
void MyPopItAll::ClearModelsFirst() {
  for (auto& entry : my_stored_popits)
    if (auto* o = entry.get()) engine().destroy(o);
  my_stored_popits.clear();
}

void MyPopItAll::GettingAllModels() {
  for (int32_t n = 0; n < TotalPrefs; ++n) {
    // The stored shape is a position in All_Models, so reordering the templates changes the look
    // of toys already saved.
    int32_t m = DataBase::GetPopModel(n);
    // Tested before the range check, so that a deleted toy is passed over without a log line.
    if (m == DataBase::DeletedModel) continue;
    if (m < 0 || size_t(m) >= All_Models.size() || !All_Models[size_t(m)]) {
      // Only a damaged store holds such a shape; the other toys still show.
      engine::debugLog("Gallery: saved toy " + std::to_string(n) + " has shape " + std::to_string(m) +
                       ", which no gallery template has; it is left out");
      continue;
    }
    engine::Object& entry = All_Models[size_t(m)]->instantiate(object());
    my_stored_popits.push_back(entry.ref());

    // The small toy is the entry's child with the getters.
    GetterClass items;
    // The first child with a BodyGetter is taken. If there is none, items stays as constructed.
    for (const auto& child : entry.children())
      if (child->get<BodyGetter>()) {
        items = GetterClass::From(*child);
        break;
      }
    if (auto* button = entry.get<MyPopItButton>()) SettingProperties(*button, n);
    SettingDataInDataBaseModels(items, n);
  }
}

void MyPopItAll::SettingProperties(MyPopItButton& my_pop_properties, int32_t index) {
  // This is the toy's number in the store, not its shape: toy 5 with shape 2 gets 5.
  my_pop_properties.model_index = index;
  int32_t bg = DataBase::GetPopBg(index);
  if (auto* image = my_pop_properties.BgImage.get()) {
    // -1 marks a picked picture. LoadingImage returns an empty sprite at once and fills it when
    // the decode ends, so the gallery does not wait; the preview size keeps each picture to 512
    // pixels on its larger side.
    if (bg == -1) {
      auto* files = FilePickHandler::Instance.get();
      image->sprite = files ? files->LoadingImage(index, FilePickHandler::kPreviewSide) : nullptr;
    } else {
      auto* catalogue = MaterialHandler::Instance.get();
      image->sprite = catalogue ? catalogue->GetCurrentPageSprite(bg) : nullptr;
    }
  }
  if (auto* label = my_pop_properties.ModelText.get()) label->text = DataBase::GetPopName(index);
}

// The index is again the toy's number. The body has a single texture index, while rings and
// bubbles have lists in the "4?7?" form, which go to PaintAppearanceList as stored.
void MyPopItAll::SettingDataInDataBaseModels(const GetterClass& items, int32_t index) {
  if (auto* body = items.body_getter.get()) BodySettings(DataBase::GetPopTexture(index), body->Body);
  if (auto* rings = items.front_ring_getter.get()) RingSettings(DataBase::GetRingsFront(index), rings->RingFronts);
  if (auto* rings = items.back_ring_getter.get()) RingSettings(DataBase::GetRingsBack(index), rings->RingBacks);
  if (auto* b = items.bubble_front_getter.get())
    BubblesSettings(DataBase::GetBubblesFront(index), b->BubbleFront, b->BubbleFrontPressed);
  if (auto* b = items.bubble_back_getter.get())
    BubblesSettings(DataBase::GetBubblesBack(index), b->BubbleBack, b->BubbleBackPressed);
}

void MyPopItAll::BodySettings(int32_t index, const engine::Ref<engine::MeshRenderer>& mesh_renderer) {
  if (auto* r = mesh_renderer.get()) r->material = materialAt(index);
}

void MyPopItAll::RingSettings(const std::string& database_string, const RendererList& mesh_renderers) {
  PaintAppearanceList(database_string, mesh_renderers);
}

void MyPopItAll::BubblesSettings(const std::string& database_string, const RendererList& mesh_renderer_1,
                                 const RendererList&) {
  // A preview shows only raised bubbles: the pressed-in faces keep the template's look.
  PaintAppearanceList(database_string, mesh_renderer_1);
}

}  // namespace game
