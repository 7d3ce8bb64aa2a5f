/*
 * Joins the game to the page's script in both directions. Calls out are thin wrappers that turn
 * C++ strings and flags into the plain C values of the popit_page functions. Calls in arrive at
 * the popit_web functions, which pass them to the current engine or to a handler kept in one of
 * the globals, so a handler must be registered before its event can have an effect. The handlers
 * for a chosen file and a finished share are used up by one answer; the others stay until
 * replaced.
 */
#include "backends/web/Page.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/device/Services.h"

extern "C" {
// library.js
void popit_page_touched();
void popit_page_keyboard(int show, double x, double y, double w, double h);
int popit_page_open(const char* url);
void popit_page_choose(const char* accept);
void popit_page_share(const char* title, const char* text, const char* url);
int popit_page_can_vibrate();
void popit_page_vibrate(int ms);
void popit_page_keep_screen_on(int on);
void popit_page_mirror(const char* lines);
void popit_page_sync();
void popit_page_mark(const char* name);
void popit_page_status(const char* text, double progress);
char* popit_page_storage_error();
void popit_page_frame(double ms, int drawn);
void popit_page_resting(int on);
int popit_page_software_gl();
int popit_page_reduced_motion();
char* popit_page_languages();
}

namespace backends::web {

namespace {

std::function<void(std::optional<std::string>)> g_chosen;
std::function<void(const std::string&)> g_shared;
std::function<void()> g_hidden;
std::function<void()> g_touched;
std::function<std::string(const std::string&)> g_script;
std::function<void(const std::string&)> g_storageFailed;
std::function<void()> g_storageBack;
std::function<bool()> g_back;
// Owns the text whose pointer popit_web_script returns, so that pointer holds only until the next
// script call.
std::string g_answer;
std::function<void()> g_pageCall;
// Wakes a resting loop once the page's call is handled.
struct WakeAfterCall {
  // Running in the destructor covers early returns too. Handlers declare this object first, so it
  // is destroyed last, after their other locals.
  ~WakeAfterCall() {
    if (g_pageCall) g_pageCall();
  }
};

}  // namespace

void pageTouched() {
  if (g_touched) g_touched();
  popit_page_touched();
}
void onTouched(std::function<void()> f) { g_touched = std::move(f); }
void showKeyboard(double x, double y, double w, double h) { popit_page_keyboard(1, x, y, w, h); }
void hideKeyboard() { popit_page_keyboard(0, 0, 0, 0, 0); }
bool openInNewTab(const std::string& url) { return popit_page_open(url.c_str()) != 0; }

void chooseFile(const std::string& accept, std::function<void(std::optional<std::string>)> done) {
  // A chooser still open is answered as cancelled: only one at a time.
  if (g_chosen) std::exchange(g_chosen, nullptr)(std::nullopt);
  // Stored before the page is asked, because the answer finds its callback only through g_chosen.
  g_chosen = std::move(done);
  popit_page_choose(accept.c_str());
}

void shareText(const std::string& title, const std::string& text, const std::string& url,
               std::function<void(const std::string&)> done) {
  g_shared = std::move(done);
  popit_page_share(title.c_str(), text.c_str(), url.c_str());
}
bool canVibrate() { return popit_page_can_vibrate() != 0; }
void vibrate(int ms) { popit_page_vibrate(ms); }
void keepScreenOn(bool on) { popit_page_keep_screen_on(on ? 1 : 0); }
void showMirror(const std::string& lines) { popit_page_mirror(lines.c_str()); }
void onBack(std::function<bool()> takes) { g_back = std::move(takes); }

void syncStorage() { popit_page_sync(); }
void nextTask(std::function<void()> f, int afterMs) {
  // emscripten_async_call takes only a plain function pointer and a void*, so the callable moves
  // to the heap and travels as that pointer.
  auto* task = new std::function<void()>(std::move(f));
  emscripten_async_call(
      [](void* p) {
        // Takes ownership back, so the callable is freed once it has run.
        std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(p));
        (*run)();
      },
      task, afterMs);
}

void markTime(const std::string& name) { popit_page_mark(name.c_str()); }
bool softwareGl() { return popit_page_software_gl() != 0; }
bool prefersReducedMotion() { return popit_page_reduced_motion() != 0; }
// Splits the page's newline-separated list, keeping its order and dropping empty entries. With
// "de\n\nen", the first pass takes "de", the second finds an empty piece at 3 and skips it, and
// the third takes "en" from 4 and stops.
std::vector<std::string> languageWishes() {
  char* list = popit_page_languages();
  std::vector<std::string> out;
  std::string all = list ? list : "";
  // The page's string is handed over to this side to free, and it has been copied by now; free
  // accepts null as well.
  std::free(list);
  size_t from = 0;
  while (from <= all.size()) {
    const size_t nl = all.find('\n', from);
    std::string one = all.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    if (!one.empty()) out.push_back(one);
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return out;
}
void frameTime(double ms, bool drawn) { popit_page_frame(ms, drawn ? 1 : 0); }
void resting(bool on) { popit_page_resting(on ? 1 : 0); }
void onPageCall(std::function<void()> f) { g_pageCall = std::move(f); }
void loadingStatus(const std::string& text, double progress) { popit_page_status(text.c_str(), progress); }
void onPageHidden(std::function<void()> f) { g_hidden = std::move(f); }
std::string storageError() {
  char* e = popit_page_storage_error();
  std::string out = e ? e : "";
  std::free(e);
  return out;
}
void onStorageFailed(std::function<void(const std::string&)> f) { g_storageFailed = std::move(f); }
void onStorageBack(std::function<void()> f) { g_storageBack = std::move(f); }
std::string pageOrigin() { return emscripten_run_script_string("location.origin"); }
// Leaves out the query and the fragment, which are not part of pathname.
std::string pageAddress() { return emscripten_run_script_string("location.origin + location.pathname"); }
void onScript(std::function<std::string(const std::string&)> f) { g_script = std::move(f); }

}  // namespace backends::web

using namespace backends::web;

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void popit_web_typed(const char* text) {
  WakeAfterCall wake;
  if (engine::Engine::hasCurrent()) engine::Engine::current().typeText(text);
}

// 1 when the game went back somewhere, 0 when the page may leave.
EMSCRIPTEN_KEEPALIVE int popit_web_back() {
  // The loop is woken whichever way this ends. A handler set with onBack decides alone and the
  // engine's pressBack is not called; without one, pressBack runs and the answer is 1 whatever it
  // did. With no engine, the page may leave.
  WakeAfterCall wake;
  if (!engine::Engine::hasCurrent()) return 0;
  if (g_back) return g_back() ? 1 : 0;
  engine::Engine::current().pressBack();
  return 1;
}

EMSCRIPTEN_KEEPALIVE void popit_web_chosen(const char* path) {
  WakeAfterCall wake;
  if (!g_chosen) return;
  // The slot is emptied before the callback runs, so the callback can open another chooser without
  // its new entry being wiped. A null path reaches it as nullopt, meaning cancelled.
  auto done = std::exchange(g_chosen, nullptr);
  done(path ? std::optional<std::string>(path) : std::nullopt);
}

// The browser could not read the picked file: said on the screen, and the pick ends as cancelled.
EMSCRIPTEN_KEEPALIVE void popit_web_pick_failed(const char* why) {
  if (engine::Engine::hasCurrent())
    engine::showToast(engine::Engine::current(), std::string("Could not read that file (") + why + ")", 4.0f);
  // Runs even with no engine to show the toast, so the waiting callback still gets its answer. The
  // wake comes from this call too.
  popit_web_chosen(nullptr);
}

EMSCRIPTEN_KEEPALIVE void popit_web_shared(const char* how) {
  WakeAfterCall wake;
  if (g_shared) std::exchange(g_shared, nullptr)(how);
}

// Does not run the page-call callback as its neighbours do, so this handler alone leaves a resting
// loop asleep.
EMSCRIPTEN_KEEPALIVE void popit_web_hidden() {
  if (g_hidden) g_hidden();
}

EMSCRIPTEN_KEEPALIVE void popit_web_storage_failed(const char* why) {
  WakeAfterCall wake;
  if (g_storageFailed) g_storageFailed(why);
}

EMSCRIPTEN_KEEPALIVE void popit_web_storage_back() {
  WakeAfterCall wake;
  if (g_storageBack) g_storageBack();
}

EMSCRIPTEN_KEEPALIVE const char* popit_web_script(const char* lines) {
  // The wake fires after the return pointer is taken, so the callback behind it must not run
  // another script, which would replace g_answer.
  WakeAfterCall wake;
  g_answer = g_script ? g_script(lines) : std::string("no script runner in this page\n");
  return g_answer.c_str();
}
}
