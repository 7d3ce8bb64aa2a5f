/*
 * Keeps a field's text and feeds it what was typed. While the field is focused and interactable,
 * update calls takeTyped, which edits a copy and hands it to setText. That applies the limit,
 * refreshes the text and placeholder components, then fires onValueChanged if the text differs.
 */
#include "engine/scene/ui/InputField.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/TextDirection.h"

namespace engine {

namespace {

size_t utf8Length(const std::string& s) {
  size_t n = 0;
  // Continuation bytes (10xxxxxx) are passed over, so a two-byte letter such as é counts once.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Pops continuation bytes until the lead byte is gone too, so no half character stays.
void popLastUtf8(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

namespace {
const FieldTable<InputField> fieldTable = {
    {"text", [](const InputField& c) { return Inspector::toJson(c.text()); }},
    {"focused", &InputField::focused},
};
}  // namespace

void InputField::inspect(Inspector& out) const {
  Selectable::inspect(out);
  fieldTable.inspect(*this, out);
}

void InputField::setText(const std::string& t) {
  std::string v = t;
  if (characterLimit > 0)
    while (utf8Length(v) > size_t(characterLimit)) popLastUtf8(v);
  bool changed = v != text_;
  text_ = v;
  if (auto tc = textComponent.get()) tc->text = text_;
  if (auto ph = placeholder.get()) ph->object().setActive(text_.empty());
  if (changed) onValueChanged.invoke(text_);
}

void InputField::update() {
  if (!focused || !interactable) return;
  takeTyped();
}

void InputField::takeTyped() {
  const std::string& typed = engine().typedText();
  if (typed.empty()) return;
  std::string v = text_;
  uint32_t refusedNow = 0;
  for (size_t i = 0; i < typed.size();) {
    const size_t start = i;
    const uint32_t cp = nextCodePoint(typed, i);
    if (cp == '\b')
      popLastUtf8(v);
    else if (accepts && !accepts(cp))
      refusedNow = cp;
    else
      v.append(typed, start, i - start);
  }
  // At the limit setText may cut the new text back to the old one, so a real change is found by
  // comparing, and only that clears `refused`.
  const std::string before = text_;
  setText(v);
  if (refusedNow)
    refused = refusedNow;
  else if (text_ != before)
    refused = 0;
}

}  // namespace engine
