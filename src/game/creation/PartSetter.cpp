/*
 * Links a paintable part to the slot on its parent object, then paints it whenever a held pointer
 * is over it and records the material index in that slot. Subclasses pick which collider and index
 * fields are used. Until the guide is completed, painting also moves it on: a ring turns off the
 * ring guide, a bubble ends the whole guide.
 */
#include "game/creation/PartSetter.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "game/creation/DataBase.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "game/toy/MaterialHandler.h"

namespace game {

namespace {
const engine::FieldTable<PartSetter> fieldTable = {
    {"create_pop", &PartSetter::create_pop},
    {"mesh_renderer", &PartSetter::mesh_renderer},
};
}  // namespace

void PartSetter::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void PartSetter::onEnable() {
  engine::Object* parent = object().parent();
  create_pop = engine::refOf(parent ? parent->get<CreatePop>() : nullptr);
  mesh_renderer = engine::refOf(object().get<engine::MeshRenderer>());
  if (auto* slot = create_pop.get()) colliderIn(*slot) = engine::refOf(object().get<engine::BoxCollider>());
}

void PartSetter::onPointerOver() {
  if (!engine().eventPointer().held) return;
  auto* catalogue = MaterialHandler::Instance.get();
  // With no catalogue the material becomes null, yet the index is still recorded below.
  if (auto* r = mesh_renderer.get()) r->material = catalogue ? catalogue->GetCurrentMaterial() : nullptr;
  PassingMaterialReference(MaterialHandler::material_index);
  if (DataBase::IsGuideCompleted()) return;
  auto* ui = UIHandler::Instance.get();
  if (!isBubble()) {
    if (ui) ui->OpenRingGuide(false);
    return;
  }
  if (ui) ui->OpenPopGuide(false);
  DataBase::GuidComplete(true);
  if (ui) ui->OpenGuide();
}

void PartSetter::PassingMaterialReference(int32_t index) {
  auto* slot = create_pop.get();
  if (!slot) return;
  int32_t& kept = indexIn(*slot);
  // Resting on a part already of this material stays silent.
  if (kept == index) return;
  // Kept at 2 and given 5, the slot stores 5 and sounds once; the next call with 5 stops above.
  kept = index;
  if (auto* sound = SoundHandler::Instance.get()) sound->PlayPopSound();
}

}  // namespace game
