/*
 * Draws a frame in two stages: the engine's draw list becomes plain arrays of commands, batches,
 * instances and UI vertices, which are then sent to OpenGL. draw() runs both and skips the second
 * when the arrays, the view and the upload count match the last frame drawn. Setting up is split
 * too: start() launches the programs and makes the buffers, and finish() must have succeeded
 * before the first draw(). Meshes and textures are copied to the GPU on first use, found by
 * address and checked by owner and version, and freed some time after their owner is gone.
 */
#include "backends/gl/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backends/gl/Shaders.h"
#include "engine/scene/Render.h"

namespace backends::gl {

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Locations 3 to 10 hold three rows of the model matrix, three columns of the normal matrix, the
// colour and the params. The pointers set in drawMeshes() follow this order.
constexpr GLuint kInstanceFirstAttrib = 3;  // eight of them, after the vertex's position, normal and uv
constexpr GLuint kOcclusionAttrib = 11;     // the vertex's, after the instance's

// The cone of a mesh's face normals (wound as the renderer culls) and its bounding sphere.
void normalCone(const Mesh& mesh, Vec3& axis, float& angle, Vec3& centre, float& radius) {
  std::vector<Vec3> normals;
  normals.reserve(mesh.indices.size() / 3);
  Vec3 sum(0.0f);
  // A triangle with an index past the vertices, or with next to no area, is left out: it has no
  // normal to measure.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
    if (ia >= mesh.vertices.size() || ib >= mesh.vertices.size() || ic >= mesh.vertices.size()) continue;
    Vec3 a = mesh.vertices[ia].position, b = mesh.vertices[ib].position, c = mesh.vertices[ic].position;
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (len < 1e-12f) continue;
    normals.push_back(n / len);
    sum += n / len;
  }
  // This stays when no face is usable or the normals cancel out, as those of a closed box do.
  angle = 3.2f;  // more than half a turn: never skipped
  axis = Vec3(0.0f);
  if (glm::length(sum) > 1e-4f && !normals.empty()) {
    axis = glm::normalize(sum);
    // The face turned furthest from the axis has the smallest cosine. Two faces tilted 30 degrees
    // either way give 0.866, so an angle of 0.524. The clamp keeps a rounded 1.0000001 from making
    // acos() return NaN.
    float minCos = 1.0f;
    for (auto& n : normals) minCos = std::min(minCos, glm::dot(n, axis));
    angle = std::acos(std::clamp(minCos, -1.0f, 1.0f));
  }
  Vec3 lo(0.0f), hi(0.0f);
  if (!mesh.vertices.empty()) lo = hi = mesh.vertices[0].position;
  for (auto& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // The middle of the bounding box, which need not give the smallest sphere, but the radius
  // reaches the furthest vertex, so the whole mesh lies inside.
  centre = (lo + hi) * 0.5f;
  radius = 0.0f;
  for (auto& v : mesh.vertices) radius = std::max(radius, glm::length(v.position - centre));
}

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::create(std::string& error) {
  auto r = start(error);
  if (!r || !r->finish(error)) return nullptr;
  return r;
}

// Between this and finish() the caller may do other work and ask programsReady(). A null result
// means `error` is set or the text set-up failed.
std::unique_ptr<GlRenderer> GlRenderer::start(std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  if (!r->init(error)) return nullptr;
  return r;
}

// Needs a current OpenGL context, as does everything else here that touches the GPU.
bool GlRenderer::init(std::string& error) {
  if (!text_.init(error)) return false;
  // Mesh programs 0-3 (textured, hollow), then the UI's and the background's.
  for (int variant = 0; variant < 4; ++variant) {
    // Bit 0 of the number stands for textured and bit 1 for hollow, so variant 3 is both.
    // meshPrograms_ is filled in the same order.
    std::string defines = std::string(variant & 1 ? "#define TEXTURED\n" : "") +
                          (variant & 2 ? "#define HOLLOW\n" : "") + shaders::kMeshLights;
    // glShaderSource copies its strings, so `defines` may go at the end of the turn.
    programsPending_[variant] = startProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment, defines.c_str());
  }
  programsPending_[4] = startProgram("UI", shaders::kUiVertex, shaders::kUiFragment);
  programsPending_[5] = startProgram("background", shaders::kBackgroundVertex, shaders::kBackgroundFragment);

  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &uiBuffer_);
  // The background reads no vertex data, but a core profile still wants a vertex array bound for a
  // draw.
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, x));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, u));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, r));
  glEnableVertexAttribArray(3);
  // The corner's offset from the quad's centre and the quad's half sizes, which addQuad() fills in
  // next to the radius.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, sx));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(UiVertex, radius));
  glBindVertexArray(0);

  // Bound for quads and meshes without a usable picture. Its name also tells drawMeshes() that a
  // batch is untextured, and dropHidden() that a quad has no holes.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The driver has the programs now, to compile while the caller goes on.
  glFlush();
  return true;
}

bool GlRenderer::programsReady() const {
  // Where the driver is not to be asked, the answer is yes, and finish() waits for what is still
  // being compiled.
  if (!askReady_) return true;
  constexpr GLenum kCompletionStatus = 0x91B1;  // GL_COMPLETION_STATUS_KHR
  for (const auto& p : programsPending_) {
    // Starts at 1, so that a slot already finished, whose program is 0, counts as done.
    GLint done = 1;
    if (p.program) glGetProgramiv(p.program, kCompletionStatus, &done);
    if (!done) return false;
  }
  return true;
}

bool GlRenderer::finish(std::string& error) {
  GLuint made[6] = {};
  bool ok = true;
  for (int i = 0; i < 6; ++i) {
    // After the first that fails, the rest are only given back.
    std::string why;
    made[i] = finishProgram(programsPending_[i], why);
    if (ok && !made[i]) {
      ok = false;
      error = why;
    }
  }
  if (!ok) {
    // The ones that did link are not in the members yet, so the destructor would not find them.
    for (GLuint p : made)
      if (p) glDeleteProgram(p);
    return false;
  }
  for (int variant = 0; variant < 4; ++variant) {
    MeshProgram* p = &meshPrograms_[variant];
    p->id = made[variant];
    p->viewProj = glGetUniformLocation(p->id, "uViewProj");
    p->camera = glGetUniformLocation(p->id, "uCameraPos");
    // glUniform writes to the program in use, and the value stays with that program, so texture
    // unit 0 is set once here and not for each frame.
    glUseProgram(p->id);
    glUniform1i(glGetUniformLocation(p->id, "uTexture"), 0);
  }
  uiProgram_ = made[4];
  backgroundProgram_ = made[5];
  uiScreen_ = glGetUniformLocation(uiProgram_, "uScreen");
  uiTexture_ = glGetUniformLocation(uiProgram_, "uTexture");
  bgTop_ = glGetUniformLocation(backgroundProgram_, "uTop");
  bgBottom_ = glGetUniformLocation(backgroundProgram_, "uBottom");
  bgAspect_ = glGetUniformLocation(backgroundProgram_, "uAspect");
  glUseProgram(uiProgram_);
  glUniform1i(uiTexture_, 0);
  glUseProgram(0);

  // Also catches an error left over from init(). The programs are already in the members by now,
  // so the destructor frees them.
  GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  return true;
}

// The context must still be current. OpenGL ignores a name of 0 in these calls.
GlRenderer::~GlRenderer() {
  for (auto& p : programsPending_)  // started and never finished
    if (p.program) {
      glDeleteProgram(p.program);
      glDeleteShader(p.vertex);
      glDeleteShader(p.fragment);
    }
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &uiBuffer_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteVertexArrays(1, &emptyVao_);
  for (auto& p : meshPrograms_) glDeleteProgram(p.id);
  glDeleteProgram(uiProgram_);
  glDeleteProgram(backgroundProgram_);
}

// ---- GPU copies ----

GlRenderer::GpuMesh* GlRenderer::meshFor(const Mesh& mesh) {
  // Batches keep the address of this entry, so the container must not move entries when later
  // meshes are added.
  auto& g = meshes_[&mesh];
  // An expired owner means the address now belongs to a new mesh.
  bool stale = g.vao == 0 || g.owner.expired() || g.version != mesh.version || g.vertexCount != mesh.vertices.size() ||
               g.indexCount != mesh.indices.size();
  if (!stale) return &g;
  // draw() compares this count, since new data under the same mesh or texture would leave the
  // frame's arrays unchanged.
  ++uploads_;
  if (g.vao == 0) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // The index buffer's binding is stored in the vertex array, unlike that of the vertex buffer.
    // That is why the other branch binds just the vertex buffer again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(kOcclusionAttrib);
    glVertexAttribPointer(kOcclusionAttrib, 1, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, occlusion));
    // A divisor of 1 moves these on once an instance, not once a vertex. Where they read from is
    // set for each batch in drawMeshes().
    for (GLuint a = kInstanceFirstAttrib; a < kInstanceFirstAttrib + 8; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  } else {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  }
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  // Measured again with every upload, so facesAway() has the cone and the sphere of the data on
  // the GPU.
  normalCone(mesh, g.coneAxis, g.coneAngle, g.sphereCenter, g.sphereRadius);
  g.hollow = mesh.hollowRadius > 0.0f;
  g.coneCos = std::cos(g.coneAngle);
  g.coneSin = std::sin(g.coneAngle);
  g.owner = mesh.weak_from_this();
  g.version = mesh.version;
  g.vertexCount = mesh.vertices.size();
  g.indexCount = mesh.indices.size();
  return &g;
}

// No texture, an empty one, or one with fewer bytes than its size needs gives the white texel, so
// the upload does not read past the pixels.
GLuint GlRenderer::textureFor(const Texture* texture) {
  if (!texture || texture->width <= 0 || texture->height <= 0) return white_;
  const std::vector<uint8_t>& rgba = texture->pixels();
  if (rgba.size() < size_t(texture->width) * texture->height * 4) return white_;
  auto& g = textures_[texture];
  if (g.id != 0 && !g.owner.expired() && g.version == texture->version) return g.id;
  ++uploads_;
  if (g.id == 0) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go up top row first, so v = 0 is the top of the picture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g.owner = texture->weak_from_this();
  g.version = texture->version;
  // One alpha below 255 is enough to end the search. The result is filed under the texture's name
  // because dropHidden() has nothing else to go by.
  g.opaque = true;
  for (size_t i = 3; i < rgba.size() && g.opaque; i += 4) g.opaque = rgba[i] == 255;
  opaqueTextures_[g.id] = g.opaque;
  return g.id;
}

// Runs after the frame was submitted. The last frame's batches may still hold the address of an
// erased entry, but it is compared and not followed, and a new mesh at that address raises
// `uploads_`.
void GlRenderer::purge() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.owner.expired()) {
      // Erased along with the texture, since OpenGL may give the same name to another one.
      opaqueTextures_.erase(it->second.id);
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
  text_.evict(frame_);
}

// ---- building the frame ----

bool GlRenderer::facesAway(const GpuMesh& m, const Mat4& world, const glm::mat3& nm) const {
  constexpr float kQuarterTurn = 1.5707963f;
  // With a cone this wide, some face may be turned to the eye from wherever it looks.
  if (m.coneAngle >= kQuarterTurn) return false;
  // Only under an even scale do normals keep their angles.
  glm::mat3 w(world);
  float sx = glm::length(w[0]), sy = glm::length(w[1]), sz = glm::length(w[2]);
  float smax = std::max(sx, std::max(sy, sz)), smin = std::min(sx, std::min(sy, sz));
  // The scales may differ by 1%, which rounding needs; a flattened mesh is left to be drawn.
  if (smin <= 0.0f || smax > smin * 1.01f) return false;
  Vec3 centre = Vec3(world * Vec4(m.sphereCenter, 1.0f));
  Vec3 toCentre = centre - cameraPos_;
  float dist = glm::length(toCentre), r = m.sphereRadius * smax;
  // From inside the sphere or close to it, some face may be visible. This also keeps `dist` from
  // being 0 and `x` below 1 for the square root.
  if (dist <= r * 1.01f) return false;
  // The inverse transpose keeps the normal on its own side under a mirroring scale as well, which
  // fits the winding switched for such batches.
  Vec3 axis = glm::normalize(nm * m.coneAxis);
  // Every face is turned away when even the nearest normal to the eye, seen
  // from any point of the sphere, still points away: the view angle plus the
  // cone's plus the sphere's (asin r/dist) stays under a quarter turn. The
  // same test on cosines needs no inverse trigonometry.
  float x = r / dist;
  if (x >= m.coneCos) return false;  // the cone and the sphere alone reach a quarter turn
  // The sine of the two angles' sum, with x as the sphere's sine. A flat plate (cone 0, cosine 1)
  // of radius 1 at distance 10 gives 0 * 0.995 + 1 * 0.1 = 0.1, so it is skipped once its axis
  // points away by more than that.
  float sinSum = m.coneSin * std::sqrt(1.0f - x * x) + m.coneCos * x;
  return glm::dot(axis, toCentre / dist) > sinSum;
}

void GlRenderer::addRenderer(const MeshDraw& d) {
  const Mat4& world = d.model;
  glm::mat3 m3(world);
  float det = glm::determinant(m3);
  // Such a matrix has no usable inverse for the normals.
  if (std::fabs(det) < 1e-30f) return;  // scaled to nothing
  glm::mat3 nm = glm::inverseTranspose(m3);
  // Comes before the test because the cone is kept with the GPU copy, so a mesh that is then
  // skipped has been uploaded too.
  GpuMesh* gm = meshFor(*d.mesh);
  if (facesAway(*gm, world, nm)) {
    stats_.culled++;
    return;
  }
  PendingItem item;
  item.mesh = gm;
  item.texture = d.texture ? textureFor(d.texture) : white_;
  // The colour's alpha alone decides this; the texture's is not looked at.
  item.blend = d.color.a < 0.999f;
  item.mirrored = det < 0.0f;  // a mirroring scale turns the winding round
  // Under a perspective projection, w grows with the distance of the mesh's origin ahead of the
  // camera.
  item.depth = (viewProj_ * world[3]).w;
  // Taken before the new entry is added, so it is that entry's index. Sorting moves the small
  // items while the instances stay where they are.
  item.instance = uint32_t(pendingInstances_.size());
  Instance& inst = pendingInstances_.emplace_back();
  // glm stores columns, so the indices are swapped to write rows. The fourth row is left out, and
  // the translation lands at 3, 7 and 11.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) inst.model[row * 4 + col] = world[col][row];
  std::memcpy(inst.normal, glm::value_ptr(nm), sizeof inst.normal);
  std::memcpy(inst.color, glm::value_ptr(d.color), sizeof inst.color);
  inst.params[0] = d.gloss;
  inst.params[1] = d.shading == Shading::Unlit ? 1.0f : 0.0f;
  inst.params[2] = d.mesh->hollowRadius;
  inst.params[3] = 0.0f;
  pending_.push_back(item);
}

// Turns the gathered meshes into batches and one command. With nothing gathered it adds no
// command, so callers need not check first.
void GlRenderer::closeGroup(CommandKind kind) {
  if (pending_.empty()) return;
  // Opaque renderers grouped by mesh, texture and winding, one instanced
  // call per group; the see-through ones after them, far to near.
  std::sort(pending_.begin(), pending_.end(), [](const PendingItem& a, const PendingItem& b) {
    if (a.blend != b.blend) return !a.blend;
    if (a.blend) return a.depth > b.depth;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.mirrored < b.mirrored;
  });
  size_t firstBatch = batches_.size();
  for (auto& item : pending_) {
    // Looks no further back than this group, since joining an earlier group's batch would draw the
    // mesh under what lies between them.
    Batch* last = batches_.size() > firstBatch ? &batches_.back() : nullptr;
    if (!last || last->mesh != item.mesh || last->texture != item.texture || last->blend != item.blend ||
        last->mirrored != item.mirrored || item.blend)
      batches_.push_back({item.mesh, item.texture, item.blend, item.mirrored, uint32_t(instances_.size()), 0, 0.0f});
    // Opaque A, A, B followed by see-through A, A become batches of 2, 1, 1 and 1: a see-through
    // item gets a batch of its own, which keeps the order by depth.
    batches_.back().count++;
    batches_.back().depth += item.depth;
    // Copied in sorted order, so a batch's instances lie side by side from its `first`. Batches
    // can then change places without the instances moving.
    instances_.push_back(pendingInstances_[item.instance]);
  }
  // Opaque groups nearest first, so that what they hide is rejected by the
  // depth test before it is shaded.
  auto opaqueEnd = std::find_if(batches_.begin() + long(firstBatch), batches_.end(), [](auto& b) { return b.blend; });
  // The sum becomes the group's mean depth; see-through batches keep their place from the first
  // sort.
  for (auto it = batches_.begin() + long(firstBatch); it != opaqueEnd; ++it) it->depth /= float(it->count);
  std::stable_sort(batches_.begin() + long(firstBatch), opaqueEnd,
                   [](const Batch& a, const Batch& b) { return a.depth < b.depth; });
  Command cmd{kind};
  // For meshes these two count batches; for a UI command they count vertices.
  cmd.first = uint32_t(firstBatch);
  cmd.count = uint32_t(batches_.size() - firstBatch);
  commands_.push_back(cmd);
  pending_.clear();
  pendingInstances_.clear();
}

void GlRenderer::addQuad(Rect s, Vec2 uv0, Vec2 uv1, Vec4 color, float radius, GLuint texture) {
  // An empty quad leaves before it closes the group, so it does not split the meshes around it.
  if (s.w <= 0 || s.h <= 0) return;
  // Meshes listed before this quad must get their command first, or they would be drawn over it.
  closeGroup(CommandKind::Group);
  // Only a quad that directly follows one with the same texture joins its command; a clip or a
  // mesh group in between starts a new one.
  if (commands_.empty() || commands_.back().kind != CommandKind::Ui || commands_.back().texture != texture) {
    Command cmd{CommandKind::Ui};
    cmd.first = uint32_t(ui_.size());
    cmd.texture = texture;
    commands_.push_back(cmd);
  }
  float hw = s.w * 0.5f, hh = s.h * 0.5f;
  // A 100 by 20 quad that asks for a radius of 50 gets 10, half its shorter side.
  radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  auto v = [&](float fx, float fy) {
    return UiVertex{s.x + fx * s.w,
                    s.y + fy * s.h,
                    uv0.x + fx * (uv1.x - uv0.x),
                    uv0.y + fy * (uv1.y - uv0.y),
                    color.r,
                    color.g,
                    color.b,
                    color.a,
                    (fx - 0.5f) * s.w,
                    (fy - 0.5f) * s.h,
                    hw,
                    hh,
                    radius};
  };
  UiVertex a = v(0, 0), b = v(1, 0), c = v(0, 1), d = v(1, 1);
  // Two triangles that share the diagonal. dropHidden() relies on this order: vertex 0 of the six
  // is the top left corner and vertex 2 the bottom right.
  ui_.insert(ui_.end(), {a, b, d, a, d, c});
  commands_.back().count += 6;
  stats_.uiQuads++;
}

void GlRenderer::setClip(const Rect* clip) {
  closeGroup(CommandKind::Group);
  Command cmd{CommandKind::Clip};
  cmd.clipOn = clip != nullptr;
  if (clip) {
    // Rounded outwards, so that no pixel partly inside is lost: x 10.4 with width 20.2 covers 10
    // to 31, a width of 21.
    int x0 = int(std::floor(clip->x)), y0 = int(std::floor(clip->y));
    int x1 = int(std::ceil(clip->x + clip->w)), y1 = int(std::ceil(clip->y + clip->h));
    cmd.clip[0] = x0;
    // OpenGL counts the scissor box from the bottom. On a screen 600 high, a clip that ends at 250
    // from the top starts at 350.
    cmd.clip[1] = int(screen_.y) - y1;
    // A negative size would be an OpenGL error; 0 hides everything.
    cmd.clip[2] = std::max(0, x1 - x0);
    cmd.clip[3] = std::max(0, y1 - y0);
  }
  commands_.push_back(cmd);
}

void GlRenderer::addUiQuad(const QuadDraw& q) {
  // A negative index means a picture or a plain colour; otherwise it picks one of the list's
  // texts.
  if (q.text < 0) {
    addQuad(q.rect, q.uv0, q.uv1, q.color, q.cornerRadius, q.texture ? textureFor(q.texture) : white_);
    return;
  }
  const Rect& rect = q.rect;
  const TextDraw& t = list_.texts[size_t(q.text)];
  // The label is fitted to the quad's width in whole pixels, and a missing one draws nothing.
  const auto* label = text_.get(list_, t, int(std::floor(rect.w)), frame_);
  if (!label) return;
  float x = t.align == TextAlign::Left    ? rect.x
            : t.align == TextAlign::Right ? rect.x + rect.w - label->width
                                          : rect.x + (rect.w - label->width) * 0.5f;
  float y = rect.y + (rect.h - label->height) * 0.5f;
  // Whole pixels, so the label's texels land on the screen's one to one.
  Rect r{std::round(x), std::round(y), float(label->width), float(label->height)};
  addQuad(r, {0, 0}, {1, 1}, q.color, 0.0f, label->texture);
}

// The list's runs in order. Meshes gather until a quad or a clip change
// closes their group, as drawing them in place needs; a canvas closes the
// last group of the one before it.
void GlRenderer::addCommands() {
  // Layer 0 is the world, and -1 is no clip, which is also how clearFrame() leaves the scissor.
  uint16_t layer = 0;
  int32_t clip = -1;
  for (const DrawRun& run : list_.runs) {
    // Has to come before the clip check: setClip() closes whatever is open as a Group, which would
    // clear the depth buffer ahead of the world's meshes.
    if (run.layer != layer) {
      closeGroup(layer == 0 ? CommandKind::World : CommandKind::Group);
      layer = run.layer;
    }
    if (run.clip != clip) {
      setClip(run.clip >= 0 ? &list_.clips[size_t(run.clip)] : nullptr);
      clip = run.clip;
    }
    if (run.kind == DrawRun::Meshes)
      for (uint32_t i = run.first; i < run.first + run.count; ++i) addRenderer(list_.meshes[i]);
    else
      for (uint32_t i = run.first; i < run.first + run.count; ++i) addUiQuad(list_.quads[i]);
  }
  // No later run is there to close the last group.
  closeGroup(layer == 0 ? CommandKind::World : CommandKind::Group);
}

// ---- the frame ----

void GlRenderer::draw(Engine& engine) {
  auto t0 = Clock::now();
  ++frame_;
  stats_ = {};
  buildDrawList(engine, list_);
  stats_.listMs = msSince(t0);
  // After a frame that was drawn, these hold the arrays of an older one, because of the swap
  // below. Clearing them keeps their memory for reuse.
  commands_.clear();
  batches_.clear();
  instances_.clear();
  ui_.clear();
  pending_.clear();
  pendingInstances_.clear();

  screen_ = list_.screen;
  viewProj_ = list_.viewProjection;
  cameraPos_ = list_.cameraPosition;
  // A lighter top and a slightly darker bottom: a red of 0.2 becomes 0.2 * 0.65 + 0.35 = 0.48
  // above and 0.2 * 0.86 = 0.172 below.
  clearTop_ = glm::mix(list_.clearColor, Vec3(1.0f), 0.35f);
  clearBottom_ = list_.clearColor * Vec3(0.86f, 0.85f, 0.88f);
  commands_.push_back({CommandKind::Background});
  // Fonts that came since (a script's, in the page) set every label again.
  text_.fontsChanged();
  addCommands();
  dropHidden();
  // Counted from the commands that are left, so meshes under a full-screen cover do not show up in
  // the figure.
  stats_.meshInstances = 0;
  for (const Command& c : commands_)
    if (c.kind == CommandKind::World || c.kind == CommandKind::Group)
      for (uint32_t b = c.first; b < c.first + c.count; ++b) stats_.meshInstances += int(batches_[b].count);
  stats_.buildMs = msSince(t0);

  auto t1 = Clock::now();
  // Labels made anew count as well, since they can change a picture without changing its quad.
  const uint64_t uploads = uploads_ + text_.made();
  if (!redraw_ && uploads == lastUploads_ && sameAsLastDrawn()) {
    drawn_ = false;
    ++framesSkipped_;
  } else {
    submit();
    drawn_ = true;
    redraw_ = false;
    ++framesDrawn_;
    lastUploads_ = uploads;
    // Must come after submit(), which reads these arrays. Swapping avoids a copy of the whole
    // frame.
    std::swap(lastCommands_, commands_);
    std::swap(lastBatches_, batches_);
    std::swap(lastInstances_, instances_);
    std::swap(lastUi_, ui_);
    lastScreen_ = screen_;
    lastViewProj_ = viewProj_;
    lastCameraPos_ = cameraPos_;
    lastClearTop_ = clearTop_;
    lastClearBottom_ = clearBottom_;
  }
  if (frame_ % 120 == 0) purge();
  stats_.submitMs = msSince(t1);
}

bool GlRenderer::sameAsLastDrawn() const {
  // Compares raw bytes, so 0.0 and -0.0 count as different, which costs no more than a redraw. The
  // test for empty keeps null pointers away from memcmp().
  auto sameBytes = [](const auto& a, const auto& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
  };
  // Compared field by field, as the padding in a Command may hold anything.
  auto sameCommand = [](const Command& a, const Command& b) {
    return a.kind == b.kind && a.first == b.first && a.count == b.count && a.texture == b.texture &&
           a.clipOn == b.clipOn && std::equal(a.clip, a.clip + 4, b.clip);
  };
  // The depth is left out: it served the sorting, and the order of the batches already shows its
  // effect.
  auto sameBatch = [](const Batch& a, const Batch& b) {
    return a.mesh == b.mesh && a.texture == b.texture && a.blend == b.blend && a.mirrored == b.mirrored &&
           a.first == b.first && a.count == b.count;
  };
  return std::equal(batches_.begin(), batches_.end(), lastBatches_.begin(), lastBatches_.end(), sameBatch) &&
         screen_ == lastScreen_ && viewProj_ == lastViewProj_ && cameraPos_ == lastCameraPos_ &&
         clearTop_ == lastClearTop_ && clearBottom_ == lastClearBottom_ && sameBytes(instances_, lastInstances_) &&
         sameBytes(ui_, lastUi_) &&
         std::equal(commands_.begin(), commands_.end(), lastCommands_.begin(), lastCommands_.end(), sameCommand);
}

// Whatever lies under an opaque picture over the whole window is not drawn:
// the backdrop under a play screen's background, and everything under a
// cover or a full-screen panel (the menu's toys under the loading cover,
// which a GPU that is the CPU would otherwise draw in full every frame).
void GlRenderer::dropHidden() {
  size_t topCommand = 0, topVertex = 0;
  bool found = false, clipped = false;
  for (size_t c = 0; c < commands_.size(); ++c) {
    const Command& cmd = commands_[c];
    // Commands run in order, so this tells whether a clip is on where the next quads are drawn.
    // Under a clip, a quad may not reach the whole window.
    if (cmd.kind == CommandKind::Clip) clipped = cmd.clipOn;
    if (cmd.kind != CommandKind::Ui || clipped) continue;
    // A texture without an entry, such as a label's, is taken as see-through.
    const bool opaqueTexture =
        cmd.texture == white_ || (opaqueTextures_.count(cmd.texture) && opaqueTextures_[cmd.texture]);
    if (!opaqueTexture) continue;
    for (uint32_t v = cmd.first; v + 6 <= cmd.first + cmd.count; v += 6) {
      const UiVertex& a = ui_[v];      // top left
      const UiVertex& d = ui_[v + 2];  // bottom right
      // Half a pixel of slack on each side allows for rounding. Two corners are enough because the
      // quads are upright rectangles.
      const bool covers = a.x <= 0.5f && a.y <= 0.5f && d.x >= screen_.x - 0.5f && d.y >= screen_.y - 0.5f;
      // Rounded corners would let something show through, however opaque the quad.
      if (covers && a.a >= 0.999f && a.radius <= 0.0f) {
        // The search goes on, so the last such quad wins and the most is dropped.
        found = true;
        topCommand = c;
        topVertex = v;
      }
    }
  }
  if (!found) return;
  Command& top = commands_[topCommand];
  // The quads before it in the same command go too: with first 12, count 18 and the cover at
  // vertex 18, 12 vertices are left from 18 on. The count is changed first because it needs the
  // old `first`.
  top.count -= uint32_t(topVertex) - top.first;
  top.first = uint32_t(topVertex);
  // The clip is off where the picture lies, as it is at a frame's start.
  stats_.hiddenCommands = int(topCommand);
  // Only commands are removed. Batches, instances and vertices stay, so the indices in the later
  // commands still hold.
  commands_.erase(commands_.begin(), commands_.begin() + std::ptrdiff_t(topCommand));
}

// What the passes last set, so that each switch is made (and counted) only
// when it changes something.
struct GlRenderer::DrawState {
  explicit DrawState(RenderStats& stats) : stats(stats) {}
  RenderStats& stats;
  // Real names are not 0, so the first program, vertex array and texture of a frame are always
  // bound.
  GLuint program = 0, vao = 0, texture = 0;
  // -1 equals neither on nor off, so the first call reaches OpenGL. Depth writes and winding start
  // at the values clearFrame() has just set.
  int blend = -1, depth = -1, depthWrite = 1, cull = -1, multisample = -1, mirrored = 0;
  // One for each mesh program: the view is the same for the whole frame, so a program gets it
  // once.
  bool uniformsSet[4] = {false, false, false, false};

  void useProgram(GLuint p) {
    if (p == program) return;
    glUseProgram(p);
    program = p;
    stats.stateChanges++;
  }
  // Multisampling is for the meshes' edges: the backdrop and the UI are
  // smooth by themselves, and software GL shades every sample it covers.
  void setMultisample(bool on) {
    if (contextIsEs() || int(on) == multisample) return;  // (always on where ES offers it)
    on ? glEnable(GL_MULTISAMPLE) : glDisable(GL_MULTISAMPLE);
    multisample = on;
    stats.stateChanges++;
  }
  void bindVao(GLuint v) {
    if (v == vao) return;
    glBindVertexArray(v);
    vao = v;
    stats.stateChanges++;
  }
  void bindTexture(GLuint t) {
    if (t == texture) return;
    glBindTexture(GL_TEXTURE_2D, t);
    texture = t;
    stats.stateChanges++;
  }
  void setBlend(bool on) {
    if (int(on) == blend) return;
    on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    blend = on;
    stats.stateChanges++;
  }
  void setCull(bool on) {
    if (int(on) == cull) return;
    on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    cull = on;
    stats.stateChanges++;
  }
  void setDepth(bool on, bool write) {
    if (int(on) != depth) {
      on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
      depth = on;
      stats.stateChanges++;
    }
    if (int(write) != depthWrite) {
      glDepthMask(write ? GL_TRUE : GL_FALSE);
      depthWrite = write;
      stats.stateChanges++;
    }
  }
  // A mirroring scale makes the outside counter-clockwise on the screen, and without this switch
  // the wrong faces would be culled.
  void setMirrored(bool on) {
    if (int(on) == mirrored) return;
    glFrontFace(on ? GL_CCW : GL_CW);
    mirrored = on;
    stats.stateChanges++;
  }
};

void GlRenderer::submit() {
  uploadBuffers();
  clearFrame();
  // Made after clearFrame(), whose settings its starting values describe.
  DrawState st(stats_);
  for (const Command& cmd : commands_) {
    switch (cmd.kind) {
      case CommandKind::Background:
        drawBackground(st);
        break;
      case CommandKind::World:
      case CommandKind::Group:
        drawMeshes(st, cmd);
        break;
      case CommandKind::Ui:
        drawUi(st, cmd);
        break;
      case CommandKind::Clip:
        applyClip(cmd);
        break;
    }
  }
  endFrame();
}

// The frame's instances and UI vertices, each in one buffer.
void GlRenderer::uploadBuffers() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  size_t instBytes = instances_.size() * sizeof(Instance);
  if (instBytes > instanceCapacity_) {
    // Half as much again as needed, so that a slowly growing scene does not resize each frame:
    // 100000 bytes make a buffer of 150000, and 64 KB is the least.
    instanceCapacity_ = std::max(instBytes + instBytes / 2, size_t(64 * 1024));
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);  // orphan last frame's
  }
  if (instBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instBytes), instances_.data());
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
  size_t uiBytes = ui_.size() * sizeof(UiVertex);
  if (uiBytes > uiCapacity_) uiCapacity_ = std::max(uiBytes + uiBytes / 2, size_t(64 * 1024));
  // Asking for new storage each frame lets the driver keep the old one for draws still under way,
  // so the write below need not wait.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiCapacity_), nullptr, GL_STREAM_DRAW);
  if (uiBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(uiBytes), ui_.data());
}

void GlRenderer::clearFrame() {
  glViewport(0, 0, GLsizei(screen_.x), GLsizei(screen_.y));
  // glClear() keeps to the scissor box and the depth mask, so both are reset before it.
  glDisable(GL_SCISSOR_TEST);
  // Back faces are culled, as engines do: meshes are wound with their
  // outside clockwise on the screen, since the engine's world is
  // left-handed (y up, the camera looking along +z).
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClearColor(clearBottom_.r, clearBottom_.g, clearBottom_.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.5 over 1
  // gives 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
}

// The gradient behind everything: one triangle over the whole screen.
void GlRenderer::drawBackground(DrawState& st) {
  st.setCull(false);
  st.setMultisample(false);
  st.useProgram(backgroundProgram_);
  glUniform3f(bgTop_, clearTop_.r, clearTop_.g, clearTop_.b);
  glUniform3f(bgBottom_, clearBottom_.r, clearBottom_.g, clearBottom_.b);
  glUniform2f(bgAspect_, screen_.x / screen_.y, 1.0f);
  st.bindVao(emptyVao_);
  // Leaves the depth buffer as cleared, so that the world's meshes pass in front of the gradient.
  st.setDepth(false, false);
  st.setBlend(false);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  stats_.drawCalls++;
}

// The world's meshes, or a group under a UI element, one instanced draw a batch.
void GlRenderer::drawMeshes(DrawState& st, const Command& cmd) {
  st.setMultisample(true);
  // A group under a UI element draws over whatever came before it.
  if (cmd.kind == CommandKind::Group) {
    // A UI pass leaves depth writes off, and glClear() would then do nothing to the depth. The
    // field is set by hand to stay in step with OpenGL.
    if (st.depthWrite != 1) {
      glDepthMask(GL_TRUE);
      st.depthWrite = 1;
    }
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // glVertexAttribPointer() takes the buffer bound at the time of the call. Binding a vertex array
  // does not change that, so once before the loop is enough.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const GLsizei stride = sizeof(Instance);
  for (uint32_t i = cmd.first; i < cmd.first + cmd.count; ++i) {
    const Batch& b = batches_[i];
    // See-through batches are hidden by what is nearer but write no depth, so they do not cut away
    // what is drawn after them.
    st.setDepth(true, !b.blend);
    st.setBlend(b.blend);
    st.setCull(true);
    MeshProgram& p = meshProgram(b.texture != white_, b.mesh->hollow);
    st.useProgram(p.id);
    // The distance from the array's start is the variant's number. It is a reference, so setting
    // it below marks the program in `st`.
    bool& set = st.uniformsSet[&p - meshPrograms_];
    if (!set) {
      glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
      glUniform3f(p.camera, cameraPos_.x, cameraPos_.y, cameraPos_.z);
      set = true;
    }
    st.setMirrored(b.mirrored);
    st.bindVao(b.mesh->vao);
    st.bindTexture(b.texture);
    // The batch's range is chosen by moving the pointers: a batch that starts at instance 10 reads
    // from 10 * sizeof(Instance) on. The draw call itself has no first instance.
    size_t base = size_t(b.first) * sizeof(Instance);
    for (int c = 0; c < 3; ++c)
      glVertexAttribPointer(kInstanceFirstAttrib + c, 4, GL_FLOAT, GL_FALSE, stride,
                            (void*)(base + offsetof(Instance, model) + c * 16));
    for (int c = 0; c < 3; ++c)
      glVertexAttribPointer(kInstanceFirstAttrib + 3 + c, 3, GL_FLOAT, GL_FALSE, stride,
                            (void*)(base + offsetof(Instance, normal) + c * 12));
    glVertexAttribPointer(kInstanceFirstAttrib + 6, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(Instance, color)));
    glVertexAttribPointer(kInstanceFirstAttrib + 7, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(Instance, params)));
    // The null is offset 0 in the index buffer that belongs to the bound vertex array.
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.mesh->indexCount), GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
    stats_.drawCalls++;
    // 36 indices drawn for 5 instances count as 12 * 5 = 60 triangles.
    stats_.meshTriangles += int(b.mesh->indexCount / 3 * b.count);
  }
}

// A run of UI quads that share a texture.
void GlRenderer::drawUi(DrawState& st, const Command& cmd) {
  st.setCull(false);  // UI quads are wound either way
  st.setMultisample(false);
  st.useProgram(uiProgram_);
  glUniform2f(uiScreen_, screen_.x, screen_.y);
  st.bindVao(uiVao_);
  st.bindTexture(cmd.texture);
  // Without a depth test, the order of the commands alone decides what lies on top.
  st.setDepth(false, false);
  st.setBlend(true);
  // `first` counts from the start of the frame's vertices. The pointers set in init() still hold,
  // as uploadBuffers() renews the storage and not the buffer's name.
  glDrawArrays(GL_TRIANGLES, GLint(cmd.first), GLsizei(cmd.count));
  stats_.drawCalls++;
}

// Set directly, not through DrawState, so each clip command counts as a change.
void GlRenderer::applyClip(const Command& cmd) {
  if (cmd.clipOn) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(cmd.clip[0], cmd.clip[1], cmd.clip[2], cmd.clip[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  stats_.stateChanges++;
}

// Leaves the state as the text cache and the next frame expect it.
void GlRenderer::endFrame() {
  // With none bound, later index buffer bindings cannot end up in a mesh's vertex array.
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CW);
  glDisable(GL_CULL_FACE);
  if (!contextIsEs()) glEnable(GL_MULTISAMPLE);
}

}  // namespace backends::gl
