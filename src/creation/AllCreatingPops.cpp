/*
 * Reports the audio source reference to the inspector by name.
 */
#include "creation/AllCreatingPops.h"

#include "platform/Inspect.h"

void AllCreatingPops::inspect(engine::Inspector& out) const { out.field("audio_source", audio_source); }
