#include "content/components/BackKey.h"

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"

namespace content {

void BackKey::inspect(engine::Inspector& out) const { out.field("entries", int(entries.size())); }

void BackKey::update() {
  if (!engine().backPressed()) return;
  for (auto& [panel, action] : entries) {
    if (auto* o = panel.get(); o && o->activeInHierarchy()) {
      action();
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
