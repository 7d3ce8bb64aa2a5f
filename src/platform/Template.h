#pragma once
// Object templates: a recipe that builds a fresh object tree with every field
// set, under a given parent, in the recipe's own local placement. Creating
// from a template wakes and enables the new components at once when the
// parent is active in a running scene.
#include <functional>
#include <memory>
#include <string>

#include "platform/Object.h"

namespace engine {

struct Template {
  std::string name;  // for dumps
  // Builds the tree under `parent` and returns its root.
  std::function<Object&(Object& parent)> build;

  Object& instantiate(Object& parent) const { return build(parent); }
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef makeTemplate(std::string name, std::function<Object&(Object& parent)> build) {
  return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

}  // namespace engine
