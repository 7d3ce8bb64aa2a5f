/*
 * Reports the reference to the toy under creation to the inspector.
 */
#include "creation/PopCreationHandler.h"

#include "platform/Inspect.h"

void PopCreationHandler::inspect(engine::Inspector& out) const { out.field("all_creating_pops", all_creating_pops); }
