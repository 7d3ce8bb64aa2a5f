#pragma once
// Object templates: a recipe that builds a fresh object tree with every
// field set. Creating from a template builds the whole tree detached, then
// places it under the parent (keeping the recipe's local placement), so its
// components wake and enable with every field already in place.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Template {
 public:
  using Recipe = std::function<void(Object& root)>;
  Template(std::string templateName, Recipe recipe) : name(std::move(templateName)), recipe_(std::move(recipe)) {}

  std::string name;  // the created root's name, and how dumps show the template

  // A new copy under `parent`; the parent keeps it.
  Object& instantiate(Object& parent) const;

 private:
  Recipe recipe_;
};

// Creates a copy of `t` under `parent`; nothing (with a log line) when there
// is no template, so a missing entry of a template list cannot crash a caller.
Object* instantiate(const std::shared_ptr<Template>& t, Object& parent);

}  // namespace engine
