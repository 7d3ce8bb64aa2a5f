/*
 * Counts calls to Click, registered as an operation so a button can be bound to it by name, and
 * shows the total in the label and the log.
 */
#include "content/components/DemoCounter.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"

namespace content {

using namespace engine;

POPIT_OPERATION(DemoCounter, Click);

namespace {
const FieldTable<DemoCounter> fieldTable = {
    {"clicks", &DemoCounter::clicks},
};
}  // namespace

void DemoCounter::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

void DemoCounter::Click() {
  ++clicks;
  // The count goes up even when the label is gone.
  if (auto t = label.get()) t->text = "Clicked " + std::to_string(clicks);
  debugLog("Demo button clicked " + std::to_string(clicks) + " times");
}

}  // namespace content
