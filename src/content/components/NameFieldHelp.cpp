/*
 * Chooses the line and its colour anew each frame: a refused letter comes first, then an empty
 * name, then the count of letters left.
 */
#include "content/components/NameFieldHelp.h"

#include <string>

#include "engine/core/Translate.h"

namespace content {

namespace {
// Letters as the player counts them: every character, whatever its bytes.
int letters(const std::string& s) {
  int n = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte "é" counts once.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

void NameFieldHelp::update() {
  auto* f = field.get();
  auto* t = label.get();
  if (!f || !t) return;
  std::string line;
  if (f->refused) {
    line = engine::tr("That letter can't be shown here");
    t->color = needed;
  } else if (f->text().empty()) {
    line = engine::tr("Type a name to save your toy");
    t->color = needed;
  } else {
    // -1 means no limit; a name past its limit also goes negative and leaves the line blank.
    const int left = f->characterLimit > 0 ? f->characterLimit - letters(f->text()) : -1;
    line = left < 0 ? "" : engine::trn("%d letter left", "%d letters left", uint64_t(left));
    t->color = counting;
  }
  if (t->text != line) t->text = line;
}

}  // namespace content
