/*
 * Runs, on a back press, the action of the first entry whose panel is alive and active in the
 * hierarchy.
 */
#include "content/components/BackKey.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace content {

namespace {
const engine::FieldTable<BackKey> fieldTable = {
    {"entries", [](const BackKey& c) { return engine::Inspector::toJson(int(c.entries.size())); }},
};
}  // namespace

void BackKey::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void BackKey::update() {
  if (!engine().backPressed()) return;
  for (auto& [panel, action] : entries) {
    if (auto* o = panel.get(); o && o->activeInHierarchy()) {
      action();
      // One press runs one action: it may hide its panel, and a later entry could then answer the
      // same press.
      return;
    }
  }
}

bool BackKey::takes() const {
  for (auto& [panel, action] : entries)
    if (auto* o = panel.get(); o && o->activeInHierarchy()) return true;
  return false;
}

}  // namespace content
