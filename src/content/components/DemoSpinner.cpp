/*
 * Turns the object from an endless routine launched in start, which yields at the end of each
 * frame.
 */
#include "content/components/DemoSpinner.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace content {

using namespace engine;

namespace {
const FieldTable<DemoSpinner> fieldTable = {
    {"degreesPerSecond", &DemoSpinner::degreesPerSecond},
};
}  // namespace

void DemoSpinner::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

void DemoSpinner::start() { startRoutine(spin()); }

Routine DemoSpinner::spin() {
  for (;;) {
    // Scaled by frame time: at 90 degrees per second, a 0.02 s frame turns 1.8 degrees.
    transform().rotateLocalY(degreesPerSecond * engine().time().deltaTime);
    co_await EndOfFrame{};
  }
}

}  // namespace content
