/*
 * Fetches font packs from the site on demand and hands them to the engine's shared FontMetrics. A
 * pack asked for before the first screen is queued, and firstScreenShown releases the queue; later
 * requests are fetched at once. Each file that comes is written to the font folder, and when a
 * pack's last fetch ends the folder is loaded and the arrived callback told.
 */
#include "backends/web/WebFonts.h"

#include <emscripten/fetch.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/media/FontMetrics.h"

extern "C" void popit_page_keep_offline(const char* name);

namespace backends::web {

namespace {

constexpr const char* kFontDir = "/fonts";

struct Pack {
  std::string name;
  size_t waiting = 0;  // files still on their way
  bool failed = false;
};

struct State {
  std::function<void()> arrived;
  std::vector<std::string> asked;  // before the first screen
  bool shown = false;
};

State& state() {
  static State s;
  return s;
}

// Travels through the fetch as its userData. Each file's job shares the Pack, which therefore
// lives until the last of them has finished.
struct FileFetch {
  std::shared_ptr<Pack> pack;
  std::string file;
};

void finished(emscripten_fetch_t* f, bool ok) {
  // Takes back ownership of the job made in fetchPack, so it is freed on success and failure
  // alike.
  std::unique_ptr<FileFetch> job(static_cast<FileFetch*>(f->userData));
  Pack& pack = *job->pack;
  if (ok && f->status == 200 && f->numBytes > 0) {
    const std::string path = std::string(kFontDir) + "/" + job->file;
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool written =
        out && std::fwrite(f->data, 1, size_t(f->numBytes), out) == size_t(f->numBytes) && std::fclose(out) == 0;
    if (!written) {
      if (out) std::fclose(out);
      pack.failed = true;
      engine::writeLog(engine::LogLevel::Warning, "fonts: " + job->file + " could not be kept");
    }
    popit_page_keep_offline(("fonts/" + job->file).c_str());
  } else {
    pack.failed = true;
    engine::writeLog(engine::LogLevel::Warning,
                     "fonts: " + job->file + " did not come (HTTP " + std::to_string(f->status) + ")");
  }
  emscripten_fetch_close(f);
  // Failed files count down as well, so one missing file does not hold back the rest: with three
  // files the count goes 2, 1, 0, and only the last goes on to load the folder.
  if (--pack.waiting > 0) return;
  engine::FontMetrics* fonts = engine::FontMetrics::shared();
  if (fonts && fonts->addFonts(kFontDir) > 0 && state().arrived) state().arrived();
}

void fetchPack(const std::string& name) {
  auto pack = std::make_shared<Pack>();
  pack->name = name;
  const std::vector<std::string> files = engine::fontPackFiles(name);
  // The full count is set before any fetch starts, so an early answer cannot bring it to zero too
  // soon.
  pack->waiting = files.size();
  for (const std::string& file : files) {
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = [](emscripten_fetch_t* f) { finished(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { finished(f, false); };
    attr.userData = new FileFetch{pack, file};
    emscripten_fetch(&attr, ("fonts/" + file).c_str());
  }
}

}  // namespace

void installFontPacks(std::function<void()> arrived) {
  state().arrived = std::move(arrived);
  engine::FontMetrics* fonts = engine::FontMetrics::shared();
  if (!fonts) return;
  fonts->setPendingPacks({"extended", "arabic", "devanagari", "cjk", "hangul", "names"}, [](const std::string& pack) {
    if (state().shown)
      fetchPack(pack);
    else
      state().asked.push_back(pack);
  });
}

void firstScreenShown() {
  State& s = state();
  if (s.shown) return;
  // Set before the queue is worked through, so that a pack requested from here on, such as the
  // names below, is fetched directly and not queued again.
  s.shown = true;
  for (const std::string& pack : s.asked) fetchPack(pack);
  s.asked.clear();
  // The languages' own names, a few glyphs of each script, so that the
  // language button reads right in every language before its pack comes.
  if (engine::FontMetrics* fonts = engine::FontMetrics::shared()) fonts->request("names");
}

}  // namespace backends::web
