#include "content/components/NameFieldHelp.h"

#include <string>

namespace content {

namespace {
// Why a typed character did not go in: no font of the game has it.
constexpr const char* kRefusedLine = "That letter can't be shown here";

// Letters as the player counts them: every character, whatever its bytes.
int letters(const std::string& s) {
  int n = 0;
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
    line = kRefusedLine;
    t->color = needed;
  } else if (f->text().empty()) {
    line = "Type a name to save your toy";
    t->color = needed;
  } else {
    const int left = f->characterLimit > 0 ? f->characterLimit - letters(f->text()) : -1;
    line = left < 0 ? "" : left == 1 ? "1 letter left" : std::to_string(left) + " letters left";
    t->color = counting;
  }
  if (t->text != line) t->text = line;
}

}  // namespace content
