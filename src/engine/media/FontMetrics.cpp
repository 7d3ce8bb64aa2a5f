/*
 * Measures and draws lines of text, with HarfBuzz placing the glyphs and FreeType rendering them.
 * Shaping is the centre: it splits a line into runs of one font, orders them for display and
 * caches the positions and box that both width and draw use, so a line is drawn as it was
 * measured. The Latin font must open first; other scripts are optional and can be added later as
 * packs, which throws away the lines shaped so far. Fonts, caches and one reused buffer sit in a
 * State without locks, so calls must not overlap.
 */
#include "engine/media/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/TextDirection.h"
#include "engine/media/FileBytes.h"

namespace engine {

namespace {

// Opening is the test, so a file that exists but may not be read counts as missing.
bool readable(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

std::vector<std::string> fontDirs() {
  // The variable replaces the built-in folders rather than adding to them; set but empty, it
  // leaves no folder to search.
  if (const char* d = std::getenv("POPIT_FONT_DIR")) {
    std::vector<std::string> dirs;
    // Splits at colons and skips empty parts: "/a::/b" gives "/a" and "/b".
    for (std::string_view rest = d; !rest.empty();) {
      const size_t colon = rest.find(':');
      if (colon != 0) dirs.emplace_back(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return dirs;
  }
  return {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto",
          "/usr/share/fonts/dejavu",          "/usr/share/fonts/noto",          "/usr/share/fonts/TTF",
          "/usr/share/fonts/truetype",        "/usr/local/share/fonts",         "/system/fonts"};
}

// The first folder that has the file wins; an empty string means that none has.
std::string findIn(const std::vector<std::string>& dirs, const std::string& file) {
  for (auto& d : dirs)
    if (readable(d + "/" + file)) return d + "/" + file;
  return {};
}

// The scripts, in the order a character no script claims looks in them.
// The last ones hold only the languages' own names, so that the language
// button reads right before a language's whole pack has come.
enum Script : int {
  // The values index both scriptFonts() and State::faces, so a new script needs its row at the
  // same place in that table, ahead of kScripts, which is the count.
  kLatin,
  kExtended,
  kArabic,
  kDevanagari,
  kCjk,
  kHangul,
  kNamesCyrillic,
  kNamesArabic,
  kNamesDevanagari,
  kNamesJapanese,
  kNamesKorean,
  kScripts
};

struct ScriptFonts {
  // Empty for fonts that are not fetched as a pack. Rows may share a name: the five with the
  // languages' own names arrive together as "names".
  const char* pack;
  // Each weight's file names, the first found is used: the system's, then
  // the page's cut ones. CJK's collection holds the Japanese face first,
  // which has the kana, the kanji and the hangul.
  std::vector<const char*> regular, bold;
  // The page's files of the pack (its CJK fonts come in the regular weight only).
  std::vector<const char*> page;
};

const std::array<ScriptFonts, kScripts>& scriptFonts() {
  static const std::array<ScriptFonts, kScripts> fonts = {{
      {"", {"DejaVuSans.ttf"}, {"DejaVuSans-Bold.ttf"}, {}},
      // The page's first download has the Latin letters the game's texts
      // use; the rest of Latin, Greek and Cyrillic come as a pack (the
      // desktop's DejaVu has them all).
      {"extended",
       {"DejaVuSansExtended.ttf"},
       {"DejaVuSansExtended-Bold.ttf"},
       {"DejaVuSansExtended.ttf", "DejaVuSansExtended-Bold.ttf"}},
      {"arabic",
       {"NotoSansArabic-Regular.ttf"},
       {"NotoSansArabic-Bold.ttf"},
       {"NotoSansArabic-Regular.ttf", "NotoSansArabic-Bold.ttf"}},
      {"devanagari",
       {"NotoSansDevanagari-Regular.ttf"},
       {"NotoSansDevanagari-Bold.ttf"},
       {"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"}},
      {"cjk",
       {"NotoSansCJK-Regular.ttc", "NotoSansCJK-Regular.ttf"},
       {"NotoSansCJK-Bold.ttc"},
       {"NotoSansCJK-Regular.ttf"}},
      {"hangul",
       {"NotoSansCJK-Regular.ttc", "NotoSansHangul-Regular.ttf"},
       {"NotoSansCJK-Bold.ttc"},
       {"NotoSansHangul-Regular.ttf"}},
      {"names", {"LanguageNames-Cyrillic.ttf"}, {}, {"LanguageNames-Cyrillic.ttf"}},
      {"names", {"LanguageNames-Arabic.ttf"}, {}, {"LanguageNames-Arabic.ttf"}},
      {"names", {"LanguageNames-Devanagari.ttf"}, {}, {"LanguageNames-Devanagari.ttf"}},
      {"names", {"LanguageNames-Japanese.ttf"}, {}, {"LanguageNames-Japanese.ttf"}},
      {"names", {"LanguageNames-Korean.ttf"}, {}, {"LanguageNames-Korean.ttf"}},
  }};
  return fonts;
}

// Sorts by Unicode block. Whatever no range claims, plain ASCII included, is kLatin, while é
// (U+00E9) is kExtended. The kNames scripts are never returned, so their fonts are reached only by
// the search through all scripts in shape.
Script scriptOf(uint32_t cp) {
  if ((cp >= 0x00A0 && cp <= 0x052F) || (cp >= 0x1E00 && cp <= 0x1FFF) || (cp >= 0x2000 && cp <= 0x20CF))
    return kExtended;
  if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x0870 && cp <= 0x08FF) ||
      (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
    return kArabic;
  if ((cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF) || (cp >= 0x1CD0 && cp <= 0x1CFF))
    return kDevanagari;
  // The hangul letters at 0x3130 to 0x318F lie in the middle of the CJK blocks, which is why the
  // CJK ranges below leave that gap.
  if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) || (cp >= 0xA960 && cp <= 0xA97F) ||
      (cp >= 0xAC00 && cp <= 0xD7FF))
    return kHangul;
  if ((cp >= 0x2E80 && cp <= 0x2FDF) || (cp >= 0x3000 && cp <= 0x312F) || (cp >= 0x3190 && cp <= 0x33FF) ||
      (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF))
    return kCjk;
  return kLatin;
}

// Characters that need no glyph of their own: they join, select or mark.
bool invisible(uint32_t cp) {
  // These count as shown without a look in the fonts, and shape keeps them in the run before even
  // when its font lacks them, so a joiner doesn't cut a cluster in two.
  return cp < 0x20 || cp == 0x7F || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2060 && cp <= 0x2064) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// A combining mark has to be shaped in the same run as its base letter to be placed on it, so
// shape asks this before it picks a font.
bool isMark(uint32_t cp) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// FreeType's 16.16 fixed-point product, rounded.
int64_t mulFix(int64_t a, int64_t b) {
  // The sign is taken off before the shift so that halves round away from zero on both sides: 3
  // times 0x8000 (one half) gives 2, and -3 gives -2.
  int64_t p = a * b;
  return p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
}

// Turns 1/64 pixels into whole ones, rounding down. Plain division would round towards zero and
// put -1 in pixel 0; here it gives -1, and so does -64.
int floor64(int64_t v) { return int(v >= 0 ? v / 64 : -((-v + 63) / 64)); }

// Entry limits of the two caches, lines and glyphs. A full cache is emptied whole, so references
// into it last only until then.
constexpr size_t kMaxShaped = 4096, kMaxGlyphs = 8192;
// Applies to fonts read whole, not to those that HarfBuzz opens from the file itself.
constexpr size_t kMaxFontBytes = 64u << 20;

}  // namespace

std::string findDejaVu(bool bold) { return findIn(fontDirs(), bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"); }

// Gathers the files of each row with this pack name, so "names" gives five. An empty name gives
// none, though the Latin row's name is empty too.
std::vector<std::string> fontPackFiles(std::string_view pack) {
  std::vector<std::string> files;
  for (const ScriptFonts& f : scriptFonts())
    if (!pack.empty() && pack == f.pack) files.insert(files.end(), f.page.begin(), f.page.end());
  return files;
}

std::string_view fontPackFor(uint32_t cp) { return scriptFonts()[scriptOf(cp)].pack; }

std::vector<std::string> fontPacksForLanguage(std::string_view language) {
  // Drops region and encoding: "pt-BR" becomes "pt" and "de_DE.UTF-8" becomes "de". A bare "ja"
  // has no separator and stays whole.
  const std::string_view base = language.substr(0, language.find_first_of("-_."));
  if (base == "ar" || base == "fa" || base == "ur") return {"arabic"};
  if (base == "hi" || base == "mr" || base == "ne") return {"devanagari"};
  if (base == "ja" || base == "zh") return {"cjk"};
  if (base == "ko") return {"hangul"};
  // Greek and Cyrillic; a Latin language's letters are in the first download.
  for (const char* cyrillicOrGreek : {"ru", "uk", "be", "bg", "sr", "mk", "kk", "el"})
    if (base == cyrillicOrGreek) return {"extended"};
  return {};
}

// One open font, used by HarfBuzz for shaping and by FreeType for drawing. Both read the same
// bytes in blob, which must outlive them.
struct FontMetrics::Face {
  hb_blob_t* blob = nullptr;
  hb_face_t* hb = nullptr;
  FT_Face ft = nullptr;
  int unitsPerEm = 2048;
  int sizedAt = 0;                                // the pixel size FreeType's face is set to
  std::vector<std::pair<int, hb_font_t*>> fonts;  // HarfBuzz's font per pixel size
  bool plain = false;  // the Latin fonts: shaped with neither kerning nor ligatures, as the page cuts them

  ~Face() {
    for (auto& [px, f] : fonts) hb_font_destroy(f);
    // FreeType's face reads straight from the blob's memory, so it has to close before the blob
    // goes. It can be null, as can hb, when load gives up halfway; HarfBuzz's destroy calls accept
    // null.
    if (ft) FT_Done_Face(ft);
    hb_face_destroy(hb);
    hb_blob_destroy(blob);
  }
  bool has(uint32_t cp) const { return FT_Get_Char_Index(ft, cp) != 0; }
  // Makes the font for a size on first use and keeps it as long as the face. The scale of px * 64
  // makes HarfBuzz answer in 1/64 pixels, FreeType's unit: 16 pixels give 1024.
  hb_font_t* font(int px) {
    for (auto& [size, f] : fonts)
      if (size == px) return f;
    hb_font_t* f = hb_font_create(hb);
    hb_font_set_scale(f, px * 64, px * 64);
    fonts.emplace_back(px, f);
    return f;
  }
};

// A glyph drawn at one size: its coverage and where it sits from the pen on the baseline.
struct Ink {
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

struct FontMetrics::Shaped {
  struct Glyph {
    // Points into State::faces. It stays valid because openScript never replaces a face that is
    // already open.
    Face* face;
    uint32_t id;
    int64_t x, y;  // 1/64 pixels from the piece's pen start, y up
  };
  std::vector<Glyph> glyphs;  // left to right
  int64_t advance = 0;
  int minX = 0, width = 0;  // the box holding the advances and every glyph's ink
};

struct FontMetrics::State {
  FT_Library library = nullptr;
  // Each script's regular and bold face (a missing bold uses the regular).
  std::array<std::array<std::unique_ptr<Face>, 2>, kScripts> faces;
  // Keyed by text, weight and size together, as shape builds it in key.
  std::unordered_map<std::string, Shaped> shaped;
  std::unordered_map<uint64_t, Ink> inks;
  // Kept between calls so that looking up a line can reuse its memory.
  std::string key;
  hb_buffer_t* buffer = nullptr;
  // pending lists the packs that can be fetched and are not here yet; asked lists those already
  // requested, so that each is fetched once.
  std::vector<std::string> pending, asked;
  static bool has(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  }
  std::function<void(const std::string&)> fetch;

  ~State() {
    // The faces are closed by hand because members are destroyed only after this body, and by then
    // FT_Done_FreeType would already have freed FreeType's side of them.
    for (auto& script : faces)
      for (auto& f : script) f.reset();
    hb_buffer_destroy(buffer);
    if (library) FT_Done_FreeType(library);
  }
  // Null when the script has no regular face either. Only kLatin is sure to have one, as open
  // fails without it.
  Face* face(int script, bool bold) {
    Face* f = faces[script][bold ? 1 : 0].get();
    return f ? f : faces[script][0].get();
  }
  std::unique_ptr<Face> load(const std::string& path, bool plain) {
    // Mapped on the desktop (the CJK collection is tens of megabytes); read
    // whole in the page, whose HarfBuzz opens no files, from its small fonts.
    hb_blob_t* blob = nullptr;
#ifndef __EMSCRIPTEN__
    blob = hb_blob_create_from_file_or_fail(path.c_str());
#endif
    // Also the way in on the desktop when the file can't be mapped.
    if (!blob) {
      auto bytes = readFileBytes(path, kMaxFontBytes);
      if (!bytes || bytes->empty()) return nullptr;
      // The string moves to the heap so that the blob can own it: HarfBuzz calls the deleter when
      // the last reference goes.
      auto* kept = new std::string(std::move(*bytes));
      blob = hb_blob_create(kept->data(), unsigned(kept->size()), HB_MEMORY_MODE_READONLY, kept,
                            [](void* p) { delete static_cast<std::string*>(p); });
    }
    auto f = std::make_unique<Face>();
    f->blob = blob;
    f->plain = plain;
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data), FT_Long(length), 0, &f->ft) != 0) {
      // Left null so that ~Face doesn't close a face that never opened.
      f->ft = nullptr;
      return nullptr;
    }
    // A font of bitmaps alone has no outlines to draw at any size.
    if (!FT_IS_SCALABLE(f->ft)) return nullptr;
    // Index 0 here and in FreeType's call above: both must open the same face of a collection, or
    // HarfBuzz's glyph numbers would draw other glyphs.
    f->hb = hb_face_create(blob, 0);
    // The lower bound keeps the division in ascent and lineSkip away from zero.
    f->unitsPerEm = std::max<int>(16, f->ft->units_per_EM);
    return f;
  }
  // Opens a script's fonts from `dirs`; whether its regular face opened.
  bool openScript(int script, const std::vector<std::string>& dirs) {
    const ScriptFonts& names = scriptFonts()[script];
    for (int weight = 0; weight < 2; ++weight) {
      // Open faces are left alone, since shaped lines point to them and glyph images are stored
      // under their slot. A second call only fills gaps.
      if (faces[script][weight]) continue;
      // A file that is found but doesn't load is passed over for the next name.
      for (const char* name : weight ? names.bold : names.regular) {
        std::string path = findIn(dirs, name);
        if (path.empty()) continue;
        if ((faces[script][weight] = load(path, script == kLatin || script == kExtended))) break;
      }
    }
    return faces[script][0] != nullptr;
  }
  const Ink& ink(Face* f, int fontIndex, uint32_t glyph, int px) {
    // Font slot, size and glyph number in separate bits. The size needs its 16 bits at most
    // because callers clamp it to 1024.
    const uint64_t key = (uint64_t(fontIndex) << 48) | (uint64_t(px) << 32) | glyph;
    auto it = inks.find(key);
    if (it != inks.end()) return it->second;
    // Emptying the cache ends the life of references returned earlier, so callers finish with one
    // glyph before they ask for the next.
    if (inks.size() >= kMaxGlyphs) inks.clear();
    // Stored before drawing: a glyph that is blank or fails stays here with no width, and is not
    // tried again.
    Ink& out = inks[key];
    // The size is a setting of the whole FreeType face, so it must be put right whenever the last
    // glyph drawn from it had another size.
    if (f->sizedAt != px && FT_Set_Pixel_Sizes(f->ft, 0, FT_UInt(px)) == 0) f->sizedAt = px;
    if (FT_Load_Glyph(f->ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
      const FT_GlyphSlot slot = f->ft->glyph;
      const FT_Bitmap& b = slot->bitmap;
      // A space has no bitmap and keeps w at 0, which shape and draw skip.
      if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.width > 0 && b.rows > 0) {
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.w = int(b.width);
        out.h = int(b.rows);
        out.alpha.resize(size_t(out.w) * out.h);
        // Copied row by row because pitch, the distance between rows, can be more than the width.
        for (int row = 0; row < out.h; ++row)
          std::copy_n(b.buffer + ptrdiff_t(row) * b.pitch, out.w, out.alpha.begin() + ptrdiff_t(row) * out.w);
      }
    }
    return out;
  }
  // The slot number, for ink's key: the bold Arabic face is 2 * 2 + 1 = 5. A regular face standing
  // in for a missing bold is found in its own slot, so both weights share its images.
  int indexOf(const Face* f) const {
    for (int s = 0; s < kScripts; ++s)
      for (int w = 0; w < 2; ++w)
        if (faces[s][w].get() == f) return s * 2 + w;
    return 0;
  }
};

FontMetrics::FontMetrics() : s_(std::make_unique<State>()) {}

FontMetrics::~FontMetrics() = default;

Result<std::unique_ptr<FontMetrics>> FontMetrics::open() {
  std::unique_ptr<FontMetrics> out(new FontMetrics());
  State& s = *out->s_;
  if (FT_Init_FreeType(&s.library) != 0) {
    // Tells ~State that there is no library to shut down.
    s.library = nullptr;
    return fail("no font: FreeType does not start (reinstall libfreetype6)");
  }
  s.buffer = hb_buffer_create();
  const std::vector<std::string> dirs = fontDirs();
  // Looked for separately so that a missing file and one that won't open give different reasons.
  if (findIn(dirs, "DejaVuSans.ttf").empty())
    return fail("no font: DejaVuSans.ttf is not on this system (install fonts-dejavu-core)");
  if (!s.openScript(kLatin, dirs))
    return fail("no font: " + findIn(dirs, "DejaVuSans.ttf") + " does not open (reinstall fonts-dejavu-core)");
  // The result is ignored on purpose: without these fonts, their characters fall back to the other
  // faces.
  for (int script = kLatin + 1; script < kScripts; ++script) s.openScript(script, dirs);
  return out;
}

FontMetrics* FontMetrics::shared() {
  // Opened once, on the first call. A failure is kept as well, so callers must expect null for the
  // rest of the run.
  static std::unique_ptr<FontMetrics> fonts = [] {
    auto opened = open();
    return opened ? std::move(*opened) : nullptr;
  }();
  return fonts.get();
}

void FontMetrics::request(const std::string& pack) {
  // Only a pack that is pending and not yet asked for goes on. It is noted before fetch runs, so a
  // fetch that comes back here doesn't ask twice.
  if (!State::has(s_->pending, pack) || State::has(s_->asked, pack)) return;
  s_->asked.push_back(pack);
  if (s_->fetch) s_->fetch(pack);
}

void FontMetrics::setPendingPacks(std::vector<std::string> packs, std::function<void(const std::string&)> fetch) {
  s_->pending = std::move(packs);
  // Forgetting the earlier requests lets a pack in the new list be asked for again.
  s_->asked.clear();
  s_->fetch = std::move(fetch);
}

void FontMetrics::requestLanguage(std::string_view language) {
  for (const std::string& pack : fontPacksForLanguage(language)) request(pack);
}

int FontMetrics::addFonts(const std::string& dir) {
  int opened = 0;
  // Starts after kLatin, which open has already seen to.
  for (int script = kLatin + 1; script < kScripts; ++script) {
    const bool had = s_->faces[script][0] != nullptr;
    // Counts a script only when its regular face is new, so adding the same folder again returns
    // 0.
    if (s_->openScript(script, {dir}) && !had) {
      ++opened;
      auto& p = s_->pending;
      p.erase(std::remove(p.begin(), p.end(), std::string(scriptFonts()[script].pack)), p.end());
    }
  }
  if (opened) {
    ++generation_;
    s_->shaped.clear();
  }
  return opened;
}

// True also means that the character is on its way: if no open font has it but its pack is
// pending, the pack is requested here.
bool FontMetrics::shows(uint32_t cp) {
  if (invisible(cp)) return true;
  for (auto& script : s_->faces)
    if (script[0] && script[0]->has(cp)) return true;
  const std::string pack(fontPackFor(cp));
  if (!pack.empty() && State::has(s_->pending, pack)) {
    request(pack);
    return true;
  }
  return false;
}

// Returns 0 when all are shown. That can't be mistaken for a character, since code 0 counts as
// invisible and so as shown. Stops at the first one missing, so packs for later characters are not
// requested by this call.
uint32_t FontMetrics::firstUnshown(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();)
    if (uint32_t cp = nextCodePoint(utf8, i); !shows(cp)) return cp;
  return 0;
}

const FontMetrics::Shaped& FontMetrics::shape(std::string_view utf8, int px, bool bold) {
  State& s = *s_;
  s.key.assign(utf8);
  // Weight and size have a fixed length at the end, so two different requests can't build the same
  // key.
  s.key += char(bold);
  s.key.append(reinterpret_cast<const char*>(&px), sizeof px);
  if (auto it = s.shaped.find(s.key); it != s.shaped.end()) return it->second;
  if (s.shaped.size() >= kMaxShaped) s.shaped.clear();

  // Runs of one face: each character in its script's font where that has it,
  // else the first that does; marks, joiners and neutral signs stay with the
  // run before them when its font has them.
  struct Run {
    Face* face;
    size_t start, end;
    TextDirection direction;
  };
  std::vector<Run> runs;
  // With a hangul syllable, a space and "A", the space is neutral and stays with the hangul if
  // that font has one; "A" is strong, goes to the Latin font and starts a second run.
  for (size_t i = 0; i < utf8.size();) {
    const size_t at = i;
    const uint32_t cp = nextCodePoint(utf8, i);
    const TextDirection strong = strongDirection(cp);
    Face* pick = nullptr;
    if (!runs.empty() && (invisible(cp) || isMark(cp) || strong == TextDirection::Neutral) &&
        (invisible(cp) || runs.back().face->has(cp)))
      pick = runs.back().face;
    if (!pick) {
      const Script own = scriptOf(cp);
      if (Face* f = s.face(own, bold); f && f->has(cp)) pick = f;
      // Goes through the scripts in their enum order, so the fonts with only the languages' own
      // names are tried last.
      for (int script = 0; script < kScripts && !pick; ++script)
        if (Face* f = s.face(script, bold); f && f->has(cp)) pick = f;
      if (!pick) pick = runs.empty() ? s.face(kLatin, bold) : runs.back().face;  // shown as the font's box
    }
    if (runs.empty() || runs.back().face != pick) runs.push_back({pick, at, i, strong});
    runs.back().end = i;
    // A run that opens with neutral signs takes the direction of its first strong character: in
    // "(a" the bracket becomes left to right with the letter.
    if (runs.back().direction == TextDirection::Neutral) runs.back().direction = strong;
  }

  std::vector<TextDirection> directions;
  for (const Run& r : runs) directions.push_back(r.direction);
  // The first strong character sets the direction of the whole line, and runs with none of their
  // own take it too.
  const bool rtl = firstStrong(utf8) == TextDirection::RightToLeft;
  Shaped out;
  // Value 0 turns a feature off, and the range from 0 to ~0u covers the whole text.
  static const hb_feature_t plainFeatures[] = {{HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u},
                                               {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                               {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
  for (size_t index : visualOrder(directions, rtl)) {
    const Run& r = runs[index];
    // Also resets the direction and script left from the run before, so that they are guessed
    // afresh.
    hb_buffer_clear_contents(s.buffer);
    // The whole text goes in with the run marked inside it, so that HarfBuzz sees the neighbours;
    // Arabic letters change shape with them.
    hb_buffer_add_utf8(s.buffer, utf8.data(), int(utf8.size()), unsigned(r.start), int(r.end - r.start));
    hb_buffer_guess_segment_properties(s.buffer);
    if (r.direction == TextDirection::RightToLeft) hb_buffer_set_direction(s.buffer, HB_DIRECTION_RTL);
    if (r.direction == TextDirection::Neutral)
      hb_buffer_set_direction(s.buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(r.face->font(px), s.buffer, r.face->plain ? plainFeatures : nullptr, r.face->plain ? 3 : 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(s.buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(s.buffer, &count);
    for (unsigned g = 0; g < count; ++g) {
      // After shaping, codepoint holds the glyph's number in the font, no longer a character.
      // Glyphs come out left to right even in right-to-left runs, so the pen only has to add up
      // advances.
      out.glyphs.push_back({r.face, info[g].codepoint, out.advance + pos[g].x_offset, pos[g].y_offset});
      out.advance += pos[g].x_advance;
    }
  }
  // As a line's box is measured: from the pen's start, or the leftmost ink,
  // to the pen's end, or the rightmost ink.
  int minX = 0, maxX = floor64(out.advance);
  for (const Shaped::Glyph& g : out.glyphs) {
    const Ink& ink = s.ink(g.face, s.indexOf(g.face), g.id, px);
    if (ink.w <= 0) continue;
    const int at = floor64(g.x) + ink.left;
    // minX starts at 0 and can only go down: ink from -2 in a line whose pen ends at 30 gives a
    // width of 32.
    minX = std::min(minX, at);
    maxX = std::max(maxX, at + ink.w);
  }
  out.minX = minX;
  out.width = maxX - minX;
  // The key is unchanged since the lookup above. The reference survives later insertions, but not
  // the emptying of the cache or addFonts.
  return s.shaped.emplace(s.key, std::move(out)).first->second;
}

int FontMetrics::width(std::string_view utf8, int px, bool bold) {
  return shape(utf8, std::clamp(px, 1, 1024), bold).width;
}

int FontMetrics::ascent(int px, bool bold) {
  const Face& f = *s_->face(kLatin, bold);
  // Pixels per font unit in 16.16 fixed point, with the size in 1/64 pixels: 16 pixels over 2048
  // units give 32768, one half. An ascender of 1900 units is then 950, and adding 63 before the
  // shift rounds up to 15 pixels.
  const int64_t scale = (int64_t(std::clamp(px, 1, 1024)) * 64 * 65536 + f.unitsPerEm / 2) / f.unitsPerEm;
  return int((mulFix(f.ft->ascender, scale) + 63) >> 6);
}

int FontMetrics::lineSkip(int px, bool bold) {
  // Taken from the Latin font whatever the text holds, as the ascent is, so lines in different
  // scripts are spaced alike.
  const Face& f = *s_->face(kLatin, bold);
  const int64_t scale = (int64_t(std::clamp(px, 1, 1024)) * 64 * 65536 + f.unitsPerEm / 2) / f.unitsPerEm;
  return int((mulFix(f.ft->height, scale) + 63) >> 6);
}

void FontMetrics::draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int canvasWidth, int canvasHeight,
                       int x, int y) {
  // Clamped once up front, so that shaping, baseline and glyph images all use the same size.
  px = std::clamp(px, 1, 1024);
  const Shaped& shaped = shape(utf8, px, bold);
  const int baseline = y + ascent(px, bold);
  for (const Shaped::Glyph& g : shaped.glyphs) {
    const Ink& ink = s_->ink(g.face, s_->indexOf(g.face), g.id, px);
    if (ink.w <= 0) continue;
    // Taking off minX puts the left edge of the measured box at x: with minX at -2, ink that
    // starts at -2 lands exactly on x.
    const int left = x + floor64(g.x) + ink.left - shaped.minX;
    // Font heights count upwards from the baseline and canvas rows count downwards, so both are
    // subtracted.
    const int top = baseline - floor64(g.y) - ink.top;
    for (int row = 0; row < ink.h; ++row) {
      const int cy = top + row;
      // Clipped pixel by pixel, so text partly off the canvas is cut at the edge and nothing is
      // written outside the buffer.
      if (cy < 0 || cy >= canvasHeight) continue;
      for (int col = 0; col < ink.w; ++col) {
        const int cx = left + col;
        if (cx < 0 || cx >= canvasWidth) continue;
        uint8_t* p = rgba + (size_t(cy) * canvasWidth + cx) * 4;
        // Neighbouring glyphs may share a pixel: the stronger coverage wins.
        p[0] = p[1] = p[2] = 255;
        // Keeps any alpha already in the canvas that is stronger, so text drawn over earlier
        // content doesn't weaken it.
        p[3] = std::max(p[3], ink.alpha[size_t(row) * ink.w + col]);
      }
    }
  }
}

void requestFontsFor(std::string_view language) {
  // Does nothing when the shared fonts could not be opened.
  if (FontMetrics* fonts = FontMetrics::shared()) fonts->requestLanguage(language);
}

}  // namespace engine
