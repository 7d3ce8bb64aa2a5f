#pragma once
// What the four part setters of a slot share: on enable they find their
// slot and hand it their collider; while the held pointer is over the part
// they paint it with the designer's current material.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "game/creation/CreatePop.h"

namespace game {

class PartSetter : public engine::Component {
 public:
  void inspect(engine::Inspector& out) const override;
  void onEnable() override;
  void onPointerOver() override;

  engine::Ref<CreatePop> create_pop;
  engine::Ref<engine::MeshRenderer> mesh_renderer;

 protected:
  // The slot's collider field and index field for this part.
  virtual engine::Ref<engine::BoxCollider>& colliderIn(CreatePop& slot) const = 0;
  virtual int32_t& indexIn(CreatePop& slot) const = 0;
  virtual bool isBubble() const = 0;

 private:
  void PassingMaterialReference(int32_t index);
};

}  // namespace game
