/*
 * Runs an endless coroutine that turns the object by speed times frame time, so the speed does not
 * hang on the frame rate.
 */
#include "content/components/DemoSpinner.h"

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"

namespace content {

using namespace engine;

void DemoSpinner::inspect(Inspector& out) const { out.field("degreesPerSecond", degreesPerSecond); }

void DemoSpinner::start() { startRoutine(spin()); }

Routine DemoSpinner::spin() {
  for (;;) {
    transform().rotateLocalY(degreesPerSecond * engine().time().deltaTime);
    // Without this wait the loop would never give control back.
    co_await EndOfFrame{};
  }
}

}  // namespace content
