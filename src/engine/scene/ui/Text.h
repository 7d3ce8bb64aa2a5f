#pragma once
// A label, with inline <size=N>...</size> markup.
#include <string>
#include <string_view>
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

  // A caption: `text` becomes the player's-language text of the English
  // `english`, which the label keeps as its key to show it again in another
  // language.
  void setCaption(std::string_view english);
  // The caption again in the language spoken now; a text the game has
  // written since (a score, a name) is left as it is.
  void retranslate();
  const std::string& key() const { return key_; }
  // The runs of `text`, parsed again only after text or fontSize change,
  // since a label is drawn every frame and rarely changes.
  const std::vector<TextRun>& runs() const;
  // Whether the label reads right to left: its first strong letter does
  // (Arabic, Hebrew). Its lines then start at the right.
  bool rightToLeft() const;
  // `align` as the label is drawn: left and right change places on screens
  // laid out right to left and for a label that reads right to left, so one
  // that starts at the left in English starts at the right in Arabic.
  TextAlign shownAlign() const;

 private:
  mutable std::string parsedText_;
  mutable float parsedSize_ = -1.0f;
  mutable std::vector<TextRun> runs_;
  mutable bool rightToLeft_ = false;
  std::string key_;
  std::string captionShown_;  // the text setCaption gave it
};

class Engine;
// Every caption of every scene object, shown or not, again in the language
// spoken now.
void retranslateTexts(Engine& engine);

}  // namespace engine
