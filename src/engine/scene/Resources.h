/*
 * Keeps one table per kind of resource, keyed by the exact path, so a material and a sprite may
 * share a path. The add calls fill the tables, and the lookups go through one template that hands
 * back a shared pointer or null.
 */
#pragma once
// Resources found by path ("Materials/7", "Sprites/0"), registered by content.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Render.h"

namespace engine {

struct AudioClip;

class Resources {
 public:
  // Adding at a path already in use replaces the earlier entry.
  void addMaterial(const std::string& path, std::shared_ptr<Material> m) { materials_[path] = std::move(m); }
  void addSprite(const std::string& path, std::shared_ptr<Sprite> s) { sprites_[path] = std::move(s); }
  void addClip(const std::string& path, std::shared_ptr<AudioClip> c) { clips_[path] = std::move(c); }
  void addMesh(const std::string& path, std::shared_ptr<Mesh> m) { meshes_[path] = std::move(m); }

  // Nothing when no resource of that kind lies at the path.
  std::shared_ptr<Material> material(const std::string& path) const { return find(materials_, path); }
  std::shared_ptr<Sprite> sprite(const std::string& path) const { return find(sprites_, path); }
  std::shared_ptr<AudioClip> clip(const std::string& path) const { return find(clips_, path); }
  std::shared_ptr<Mesh> mesh(const std::string& path) const { return find(meshes_, path); }

  // Only the tables' own references go: a resource that a caller still holds lives on until its
  // last pointer is released.
  void clear() {
    materials_.clear();
    sprites_.clear();
    clips_.clear();
    meshes_.clear();
  }

 private:
  template <class T>
  static std::shared_ptr<T> find(const std::map<std::string, std::shared_ptr<T>>& m, const std::string& path) {
    // Unlike operator[], this works on a const map and a miss inserts no empty entry.
    auto it = m.find(path);
    return it == m.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<Material>> materials_;
  std::map<std::string, std::shared_ptr<Sprite>> sprites_;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::map<std::string, std::shared_ptr<Mesh>> meshes_;
};

}  // namespace engine
