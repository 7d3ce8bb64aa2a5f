#pragma once
// The title and the Back / Next buttons of one of the designer's steps.
#include <string>

#include "content/widgets/Buttons.h"
#include "engine/core/Object.h"
#include "engine/core/Operations.h"
#include "engine/core/Translate.h"

namespace content {

// `back` and `next` name operations of `target`; an empty name leaves that
// button out. Returns the Next button (or the panel, without one).
engine::Object& stepBar(engine::Object& panel, const std::string& title, const engine::OperationTarget& target,
                        const std::string& back, const std::string& next, const std::string& nextCaption = N_("Next"),
                        ButtonSound nextSound = ButtonSound::Tick);

}  // namespace content
