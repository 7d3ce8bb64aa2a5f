#pragma once
// Rendering data: textures, sprites, meshes, materials and mesh renderers.
// Headless runs keep it as inspectable data; the windowed back end draws it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Media.h"

namespace engine {

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Rect rect;               // pixels of the texture
  Vec2 pivot{0.5f, 0.5f};  // centre
  float pixelsPerUnit = 100.0f;
};

// A whole texture as a sprite with a centre pivot and 100 pixels per unit.
std::shared_ptr<Sprite> spriteFromTexture(std::shared_ptr<Texture> texture);

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  // The share of the surroundings' light that reaches the point: 1 in the
  // open, less down in a hollow, whose walls hide the sky and the fill.
  float occlusion = 1.0f;
};

struct Mesh : std::enable_shared_from_this<Mesh> {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  Vec3 boundsMin{0.0f}, boundsMax{0.0f};
  // A hollow's mouth: the radius of the opening in z = 0 about the mesh's z
  // axis, through which its inside sees the light (0: not a hollow).
  float hollowRadius = 0.0f;
  uint64_t version = 0;  // bumped when the vertices change, for GPU copies
  void computeBounds();
};

enum class Shading { Silicone, Unlit };

struct Material {
  std::string name;
  Vec4 color{1.0f};
  std::shared_ptr<Texture> texture;
  Shading shading = Shading::Silicone;
  float gloss = 0.6f;  // 0 matte .. 1 wet
};

class MeshRenderer : public Component {
 public:
  POPIT_COMPONENT(MeshRenderer)
  MeshRenderer() { roles_ |= kMeshRole; }
  void inspect(Inspector& out) const override;

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;  // none: drawn in the "missing" look
  // enabled() is whether the renderer is shown.
};

}  // namespace engine
