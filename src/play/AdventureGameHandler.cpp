/*
 * Keeps one shared instance and its running pop total, and registers that instance by name with a
 * JSON reader and a reset.
 */
#include "play/AdventureGameHandler.h"

#include "platform/Inspect.h"
#include "platform/Statics.h"

engine::Ref<AdventureGameHandler> AdventureGameHandler::Instance;

namespace {
engine::RegisterStatic instanceField(
    "AdventureGameHandler.Instance", [] { return engine::Inspector::toJson(AdventureGameHandler::Instance); },
    [] { AdventureGameHandler::Instance.reset(); });
}  // namespace

void AdventureGameHandler::inspect(engine::Inspector& out) const { out.field("TotalPops", TotalPops); }

void AdventureGameHandler::awake() {
  // The first to wake takes the slot; later ones leave a set reference alone.
  if (!Instance) Instance = refAs<AdventureGameHandler>();
}

void AdventureGameHandler::CountAllPopped() { ++TotalPops; }

void AdventureGameHandler::ModelCompletedSuccess() {}
