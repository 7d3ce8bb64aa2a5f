/*
 * Makes sprites from whole textures, measures mesh bounds and lists a mesh renderer's fields for
 * inspection.
 */
#include "engine/scene/Render.h"

#include "engine/core/Fields.h"

namespace engine {

std::shared_ptr<Sprite> spriteFromTexture(std::shared_ptr<Texture> texture) {
  auto s = std::make_shared<Sprite>();
  if (texture) {
    s->name = texture->name;
    s->rect = {0, 0, float(texture->width), float(texture->height)};
  }
  // Moved last, because the name and size above are read through this pointer.
  s->texture = std::move(texture);
  s->pivot = {0.5f, 0.5f};
  s->pixelsPerUnit = 100.0f;
  return s;
}

void Mesh::computeBounds() {
  if (vertices.empty()) return;
  // Starting from a real vertex keeps the origin out of the box.
  boundsMin = boundsMax = vertices[0].position;
  for (auto& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

namespace {
// The enabled state comes from a call, so its entry is a function, not a member pointer.
const FieldTable<MeshRenderer> fieldTable = {
    {"enabled", [](const MeshRenderer& c) { return Inspector::toJson(c.enabled()); }},
    {"mesh", &MeshRenderer::mesh},
    {"material", &MeshRenderer::material},
};
}  // namespace

void MeshRenderer::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace engine
