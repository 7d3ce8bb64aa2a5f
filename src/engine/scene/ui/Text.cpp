/*
 * Splits a label's text into sized runs and keeps captions in the player's language. The runs are
 * parsed on demand and cached together with the reading direction, which rightToLeft and
 * shownAlign draw on. A caption keeps its English key, which retranslateTexts uses again as it
 * walks the whole object tree.
 */
#include "engine/scene/ui/Text.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/TextDirection.h"
#include "engine/core/Translate.h"

namespace engine {

namespace {
const FieldTable<Text> fieldTable = {
    {"text", &Text::text},
    {"fontSize", &Text::fontSize},
};
}  // namespace

void Text::inspect(Inspector& out) const {
  Graphic::inspect(out);
  fieldTable.inspect(*this, out);
}

void Text::setCaption(std::string_view english) {
  key_ = english;
  text = tr(english);
  captionShown_ = text;
}

void Text::retranslate() {
  if (key_.empty() || text != captionShown_) return;
  text = tr(key_);
  captionShown_ = text;
}

void retranslateTexts(Engine& engine) {
  std::vector<Object*> todo = engine.allRoots();
  while (!todo.empty()) {
    Object* o = todo.back();
    todo.pop_back();
    if (auto* t = o->get<Text>()) t->retranslate();
    for (auto& c : o->children()) todo.push_back(c.get());
  }
}

const std::vector<TextRun>& Text::runs() const {
  if (parsedSize_ != fontSize || parsedText_ != text) {
    runs_ = parseSizeMarkup(text, fontSize);
    parsedText_ = text;
    parsedSize_ = fontSize;
    rightToLeft_ = readsRightToLeft(plainText(text));
  }
  return runs_;
}

bool Text::rightToLeft() const {
  // Called for its side effect: it refreshes rightToLeft_ when text or fontSize has changed.
  runs();
  return rightToLeft_;
}

TextAlign Text::shownAlign() const {
  if (align == TextAlign::Center || !(mirroredLayout() || rightToLeft())) return align;
  return align == TextAlign::Left ? TextAlign::Right : TextAlign::Left;
}

std::vector<TextRun> parseSizeMarkup(const std::string& text, float baseSize) {
  std::vector<TextRun> runs;
  // A stack of open sizes with baseSize at the bottom, which is never popped: at base 48, a piece
  // tagged size=20 comes out at 20, and the text after its closing tag at 48 again.
  std::vector<float> sizes{baseSize};
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) runs.push_back({cur, sizes.back()});
    cur.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 6, "<size=") == 0) {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string num = text.substr(i + 6, close - i - 6);
        char* end = nullptr;
        float v = std::strtof(num.c_str(), &end);
        // The value must be wholly a number above 0. Otherwise, as with size=big, the tag falls
        // through and stays in the text, character by character.
        if (end && end != num.c_str() && *end == '\0' && v > 0) {
          flush();
          sizes.push_back(v);
          i = close + 1;
          continue;
        }
      }
    } else if (text.compare(i, 7, "</size>") == 0 && sizes.size() > 1) {
      flush();
      sizes.pop_back();
      i += 7;
      continue;
    }
    cur += text[i++];
  }
  flush();
  return runs;
}

std::string plainText(const std::string& text) {
  std::string out;
  // The base size has no effect here, since only the texts of the runs are joined.
  for (auto& r : parseSizeMarkup(text, 1.0f)) out += r.text;
  return out;
}

}  // namespace engine
