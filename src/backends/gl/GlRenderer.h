#pragma once
// The OpenGL renderer of the engine's draw list (engine/scene/DrawList.h).
// Each frame it asks for the list and turns it into commands (the world's
// meshes; then every canvas in hierarchy order: UI quads, groups of the 3D
// objects under UI elements, clip rectangles of scroll views), meshes
// instanced and sorted by state, uploads the frame's instance and quad data
// in one go each, and submits the commands.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat3x3.hpp>

#include "backends/gl/Gl.h"
#include "backends/gl/RenderStats.h"
#include "backends/gl/TextCache.h"
#include "engine/core/Math.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/RenderBackend.h"

namespace backends::gl {

using namespace engine;

class GlRenderer : public RenderBackend {
 public:
  // Needs the context current; nothing with `error` set when the shaders or
  // fonts cannot be had.
  static std::unique_ptr<GlRenderer> create(std::string& error);
  // create in two steps, for a caller that lets a browser have its turn in
  // between: start hands the shaders to the driver, finish waits for them
  // and makes the renderer ready to draw (false with `error` set when not).
  static std::unique_ptr<GlRenderer> start(std::string& error);
  bool finish(std::string& error);
  // Where the context can tell (KHR_parallel_shader_compile, enabled by the
  // caller, who then calls askWhenReady), whether the driver is done with the
  // started programs, so that finish will not wait; true where it cannot tell.
  void askWhenReady() { askReady_ = true; }
  bool programsReady() const;
  ~GlRenderer() override;

  // Builds the frame's commands and submits them only when they differ from
  // the last submitted (or a mesh, texture or label was uploaded for them,
  // or redrawNext asked): a frame in which nothing changed is not drawn,
  // and the window shows the last drawing still.
  void draw(Engine& engine) override;
  const RenderStats& stats() const { return stats_; }
  bool drewLastFrame() const { return drawn_; }
  // The next frame is drawn whatever it holds: the window was exposed or
  // resized, or its back buffer is to be read.
  void redrawNext() { redraw_ = true; }
  long long framesDrawn() const { return framesDrawn_; }
  long long framesSkipped() const { return framesSkipped_; }

 private:
  GlRenderer() = default;
  bool init(std::string& error);
  // The programs given to the driver by init, finished by finish.
  PendingProgram programsPending_[6];
  bool askReady_ = false;

  struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t version = 0;
    size_t vertexCount = 0, indexCount = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Every face normal lies within coneAngle (radians) of coneAxis; the
    // sphere holds every vertex. An instance seen only from behind is
    // skipped before it costs any vertex work.
    Vec3 coneAxis{0.0f};
    float coneAngle = 3.2f;
    float coneCos = -1.0f, coneSin = 0.0f;
    Vec3 sphereCenter{0.0f};
    float sphereRadius = 0.0f;
    bool hollow = false;  // drawn with the hollow's shading
  };
  struct GpuTexture {
    std::weak_ptr<const Texture> owner;
    uint64_t version = 0;
    GLuint id = 0;
    bool opaque = false;  // every pixel's alpha is full
  };
  struct Instance {
    float model[12];  // rows 0-2; software GL fetches every attribute of every vertex
    float normal[9];
    float color[4];
    float params[4];
  };
  struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float sx, sy, hw, hh;
    float radius;
  };
  struct Batch {
    GpuMesh* mesh;
    GLuint texture;
    bool blend, mirrored;
    uint32_t first, count;  // instances
    float depth;            // mean distance from the camera
  };
  enum class CommandKind { Background, World, Group, Ui, Clip };
  struct Command {
    CommandKind kind;
    uint32_t first = 0, count = 0;  // batches, or UI vertices
    GLuint texture = 0;
    bool clipOn = false;
    int clip[4] = {0, 0, 0, 0};  // x, y, w, h in GL's bottom-left pixels
  };
  // A mesh waiting for its group to close; small, since groups are sorted.
  struct PendingItem {
    GpuMesh* mesh;
    GLuint texture;
    bool blend, mirrored;
    float depth;
    uint32_t instance;  // in pendingInstances_
  };

  GpuMesh* meshFor(const Mesh& mesh);
  bool facesAway(const GpuMesh& m, const Mat4& world, const glm::mat3& normalMatrix) const;
  GLuint textureFor(const Texture* texture);
  void purge();

  // Building the frame's commands from the draw list.
  void addCommands();
  void addRenderer(const MeshDraw& d);
  void closeGroup(CommandKind kind);
  void addUiQuad(const QuadDraw& q);
  void addQuad(Rect screen, Vec2 uv0, Vec2 uv1, Vec4 color, float radius, GLuint texture);
  void setClip(const Rect* clip);

  void dropHidden();
  // Draws the frame's commands: the buffers first, then each pass in order.
  void submit();
  struct DrawState;  // the GL state the passes last set (GlRenderer.cpp)
  void uploadBuffers();
  void clearFrame();
  void drawBackground(DrawState& st);
  void drawMeshes(DrawState& st, const Command& cmd);
  void drawUi(DrawState& st, const Command& cmd);
  void applyClip(const Command& cmd);
  void endFrame();

  struct MeshProgram {
    GLuint id = 0;
    GLint viewProj = -1, camera = -1;
  };
  // Without a texture to sample and with one, each for the open and for the inside of a hollow.
  MeshProgram meshPrograms_[4];
  MeshProgram& meshProgram(bool textured, bool hollow) { return meshPrograms_[int(textured) + 2 * int(hollow)]; }
  GLuint uiProgram_ = 0, backgroundProgram_ = 0;
  GLint uiScreen_ = -1, uiTexture_ = -1;
  GLint bgTop_ = -1, bgBottom_ = -1, bgAspect_ = -1;
  GLuint instanceBuffer_ = 0, uiBuffer_ = 0, uiVao_ = 0, emptyVao_ = 0, white_ = 0;
  size_t instanceCapacity_ = 0, uiCapacity_ = 0;

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  std::unordered_map<GLuint, bool> opaqueTextures_;  // by GL name, for the backdrop test
  TextCache text_;

  // This frame.
  DrawList list_;
  Vec2 screen_{1.0f};
  Mat4 viewProj_{1.0f};
  Vec3 cameraPos_{0.0f};
  Vec3 clearTop_{1.0f}, clearBottom_{1.0f};
  std::vector<Command> commands_;
  std::vector<Batch> batches_;
  std::vector<Instance> instances_;
  std::vector<UiVertex> ui_;
  // What the last submitted frame was made of, to tell a frame that changed nothing.
  bool sameAsLastDrawn() const;
  std::vector<Command> lastCommands_;
  std::vector<Batch> lastBatches_;
  std::vector<Instance> lastInstances_;
  std::vector<UiVertex> lastUi_;
  Vec2 lastScreen_{0.0f};
  Mat4 lastViewProj_{0.0f};
  Vec3 lastCameraPos_{0.0f}, lastClearTop_{0.0f}, lastClearBottom_{0.0f};
  uint64_t uploads_ = 0, lastUploads_ = ~uint64_t(0);
  bool drawn_ = false, redraw_ = true;
  long long framesDrawn_ = 0, framesSkipped_ = 0;
  std::vector<PendingItem> pending_;
  std::vector<Instance> pendingInstances_;
  long long frame_ = 0;
  RenderStats stats_;
};

}  // namespace backends::gl
