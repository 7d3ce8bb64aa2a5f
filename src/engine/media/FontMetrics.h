#pragma once
// The game's fonts, shaped with HarfBuzz and drawn with FreeType: DejaVu Sans
// for Latin, Greek and Cyrillic, and Noto Sans for Arabic, Devanagari and
// the CJK scripts (Japanese and Korean), each character in the first font of
// its script that has it. One word is shaped as a whole (Arabic letters join,
// Devanagari makes its conjuncts) and reads in its own direction. The same
// faces measure headless and draw for the renderer, so a label laid out over
// them here is the label the window and the page show.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Media.h"
#include "engine/core/Result.h"

namespace engine {

// Where the DejaVu Sans file of that weight is on this system, or "".
// POPIT_FONT_DIR, when set, names the only folders looked in (separated by
// colons).
std::string findDejaVu(bool bold);

// The fonts of a script beside the Latin one, which a page fetches only
// when a language or a typed name needs them: "extended" (Latin beyond the
// game's own letters, Greek, Cyrillic), "arabic", "devanagari", "cjk" (kana
// and kanji), "hangul".
// Their file names (in the font folder), and the pack a character's script
// is in ("" for the Latin fonts').
std::vector<std::string> fontPackFiles(std::string_view pack);
std::string_view fontPackFor(uint32_t cp);
// The packs a language's texts need ("ar", "hi", "ja", "ko", "ru", ...):
// none for the languages in Latin letters.
std::vector<std::string> fontPacksForLanguage(std::string_view language);

class FontMetrics final : public FontMeasure {
 public:
  // The fonts found in the font folders: the Latin ones are needed (the
  // regular one stands in for a missing bold), the others are used where they
  // are. Fails naming the package to install.
  static Result<std::unique_ptr<FontMetrics>> open();
  // The fonts the whole program shares, opened at the first call: the
  // renderer draws with them and the name field asks them what they show.
  // nullptr when the Latin fonts do not open.
  static FontMetrics* shared();
  ~FontMetrics() override;
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  int width(std::string_view utf8, int px, bool bold) override;
  int ascent(int px, bool bold) override;
  int lineSkip(int px, bool bold) override;

  // Draws a piece of a line in white onto an RGBA canvas (top row first):
  // its box's top left at (x, y), laid out as width() measures it, the
  // glyphs' coverage as alpha. What falls outside the canvas is cut off.
  void draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int canvasWidth, int canvasHeight, int x, int y);

  // Whether a font has the character (controls and joiners count as shown).
  // A character of a pack still to come (setPendingPacks) counts too, and
  // asks for its pack.
  bool shows(uint32_t cp);
  // The first character of `utf8` that shows() refuses, or 0.
  uint32_t firstUnshown(std::string_view utf8);

  // The packs that are not here yet but can come, and who fetches them: it
  // is asked once per pack, the first time a character or a language needs it.
  void setPendingPacks(std::vector<std::string> packs, std::function<void(const std::string&)> fetch);
  // Asks for the packs of a language (see fontPacksForLanguage) not yet here.
  void requestLanguage(std::string_view language);
  // Asks for one pack, if it is still to come and not asked for yet.
  void request(const std::string& pack);
  // Opens the fonts of the packs in `dir` that are not open yet (a pack that
  // came); returns how many opened.
  int addFonts(const std::string& dir);
  // Counts the changes of the fonts: text set before a change is set again.
  uint64_t generation() const { return generation_; }

 private:
  struct Face;
  struct Shaped;
  struct State;
  FontMetrics();
  const Shaped& shape(std::string_view utf8, int px, bool bold);
  std::unique_ptr<State> s_;
  uint64_t generation_ = 0;
};

// The page's language side asks for a language's fonts with this (a no-op
// where every font is already on the machine).
void requestFontsFor(std::string_view language);

}  // namespace engine
