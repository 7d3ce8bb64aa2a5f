#pragma once
// A text input field that takes typed text while focused.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/ui/Selectable.h"
#include "engine/scene/ui/Text.h"

namespace engine {

class InputField : public Selectable {
 public:
  POPIT_COMPONENT(InputField)
  void inspect(Inspector& out) const override;
  void update() override;

  const std::string& text() const { return text_; }
  // Sets the text and fires onValueChanged when it changes.
  void setText(const std::string& t);
  // Adds what was typed this frame (backspace '\b' deletes); the field's
  // update does, and so does a press elsewhere that takes its focus away,
  // since the typing came before the press.
  void takeTyped();
  int characterLimit = 0;  // 0: none
  // Whether a typed character may go in (unset: every one). One it refuses
  // is left out, and kept in `refused` until the text next changes.
  std::function<bool(uint32_t)> accepts;
  uint32_t refused = 0;
  bool focused = false;
  Event<const std::string&> onValueChanged;
  Ref<Text> textComponent;  // shows the text
  Ref<Text> placeholder;    // shown while empty

 private:
  std::string text_;
};

}  // namespace engine
