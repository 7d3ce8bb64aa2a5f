#include "game/toy/HideOrShowArea.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<HideOrShowArea> fieldTable = {
    {"hideShowAnim", &HideOrShowArea::hideShowAnim},
};
}  // namespace

void HideOrShowArea::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void HideOrShowArea::onPointerDown() {
  // A new press within the second after a release keeps the area hidden.
  if (isInvoking("ShowAgain")) cancelInvoke("ShowAgain");
  if (auto* a = hideShowAnim.get()) a->setBool("isHide", true);
}

void HideOrShowArea::onPointerUp() {
  invoke("ShowAgain", 1.0, [this] { ShowAgain(); });
}

void HideOrShowArea::ShowAgain() {
  if (auto* a = hideShowAnim.get()) a->setBool("isHide", false);
}

}  // namespace game
