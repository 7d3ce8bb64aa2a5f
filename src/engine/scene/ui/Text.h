#pragma once
// A label, with inline <size=N>...</size> markup.
#include <string>
#include <vector>

#include "engine/scene/ui/Graphic.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// A run of text with its own size, from the inline <size=N>...</size> markup.
struct TextRun {
  std::string text;
  float size;
};
std::vector<TextRun> parseSizeMarkup(const std::string& text, float baseSize);
// The text without its markup.
std::string plainText(const std::string& text);

class Text : public Graphic {
 public:
  POPIT_COMPONENT(Text)
  Text() { roles_ |= kTextRole; }
  void inspect(Inspector& out) const override;
  std::string text;
  float fontSize = 48.0f;
  // Above 0: a text too big for its rectangle is drawn smaller, down to this
  // size, until it fits (for texts the game does not write, such as names).
  float minFontSize = 0.0f;
  TextAlign align = TextAlign::Center;
  bool bold = false;

  // The runs of `text`, parsed again only after text or fontSize change,
  // since a label is drawn every frame and rarely changes.
  const std::vector<TextRun>& runs() const;
  // Whether the label reads right to left: its first strong letter does
  // (Arabic, Hebrew). Its lines then start at the right.
  bool rightToLeft() const;
  // `align` as the label is drawn: a right-to-left label swaps left and right,
  // so one that starts at the left in English starts at the right in Arabic.
  TextAlign shownAlign() const;

 private:
  mutable std::string parsedText_;
  mutable float parsedSize_ = -1.0f;
  mutable std::vector<TextRun> runs_;
  mutable bool rightToLeft_ = false;
};

}  // namespace engine
