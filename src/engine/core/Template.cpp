/*
 * Turns a template into an object under a parent; without a recipe the result is a bare root
 * carrying just the template's name.
 */
#include "engine/core/Template.h"

#include "engine/core/Log.h"

namespace engine {

Object& Template::instantiate(Object& parent) const {
  auto root = Object::make(name);
  if (recipe_) recipe_(*root);
  root->setParent(&parent);
  return *root;
}

Object* instantiate(const std::shared_ptr<Template>& t, Object& parent) {
  if (!t) {
    debugLog("No template to create under " + parent.path());
    return nullptr;
  }
  return &t->instantiate(parent);
}

}  // namespace engine
