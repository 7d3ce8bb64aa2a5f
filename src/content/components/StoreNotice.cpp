/*
 * Checks the cover each frame, and once it is inactive reads the notice from the preferences and
 * shows it as a toast.
 */
#include "content/components/StoreNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/device/Services.h"
#include "engine/store/Prefs.h"

namespace content {

void StoreNotice::update() {
  if (shown) return;
  if (auto* c = cover.get(); c && c->activeInHierarchy()) return;
  // Set even if the notice proves empty, so later frames don't ask again.
  shown = true;
  std::string line = engine().prefs().notice();
  if (!line.empty()) engine::showToast(engine(), line, 6.0f);
}

namespace {
const engine::FieldTable<StoreNotice> fieldTable = {
    {"shown", &StoreNotice::shown},
};
}  // namespace

void StoreNotice::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace content
