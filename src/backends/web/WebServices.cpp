#include "backends/web/WebServices.h"

#include <emscripten.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backends/web/Page.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Translate.h"
#include "engine/media/AudioDecode.h"
#include "engine/media/ImageDecode.h"

extern "C" void popit_page_fetch_language_file(int id, const char* url);

namespace backends::web {

namespace {

// The chooser offers the files this build decodes, by their names' endings.
std::string acceptOf(const std::vector<std::string>& extensions) {
  // Expects endings without the dot: "png" and "jpg" give ".png,.jpg". An empty list gives an
  // empty string.
  std::string out;
  for (const auto& e : extensions) out += (out.empty() ? "." : ",.") + e;
  return out;
}

}  // namespace

using engine::debugLog;

std::string TabUrlOpener::noticesAddress() const {
  // The page's folder: the address of index.html without its file name.
  std::string page = pageAddress();
  return page.substr(0, page.rfind('/') + 1) + "notices.html";
}

void TabUrlOpener::open(const std::string& url) {
  // Only web addresses: a page must not be sent to a script or a local file.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    debugLog("Not opening \"" + url + "\": only http and https addresses are opened");
    return;
  }
  if (!openInNewTab(url)) engine::showToast(engine_, "This browser would not open " + url);
}

bool VibrationHaptics::available() {
  if (known_ < 0) known_ = canVibrate() ? 1 : 0;
  return known_ == 1;
}

void VibrationHaptics::pulse(float strength, float seconds) {
  // The browser's motor knows no strength, only a length.
  if (!available() || strength <= 0 || seconds <= 0) return;
  vibrate(std::max(1, int(seconds * 1000 + 0.5f)));
}

// One pick is waited for at a time: a new one replaces the callback and drops an answer not yet
// polled. The page's answer is written through this, so the picker must still exist when it comes.
void ChooserPicker::choose(Callback cb, const char* accept) {
  waiting_ = std::move(cb);
  answer_.reset();
  chooseFile(accept, [this](std::optional<std::string> path) { answer_ = std::move(path); });
}

// The filter comes from the decoders' endings, so the title and type are not used. The joined
// string lives until choose() has returned.
void ChooserPicker::pickImage(Callback cb, const std::string&, const std::string&) {
  choose(std::move(cb), acceptOf(engine::imageFileExtensions()).c_str());
}

void ChooserPicker::pickAudio(Callback cb, const std::string&, const std::string&) {
  choose(std::move(cb), acceptOf(engine::audioFileExtensions()).c_str());
}

void ChooserPicker::poll() {
  // Answered on the game's frame, as the other platforms answer.
  if (!answer_ || !waiting_) return;
  // Both members are emptied before the call, so the callback may start another pick without
  // losing it. The outer optional says that an answer came; the inner one is empty when it brought
  // no path.
  auto cb = std::exchange(waiting_, nullptr);
  auto path = std::move(*answer_);
  answer_.reset();
  cb(std::move(path));
}

PageShareBridge::PageShareBridge(engine::Engine& engine) {
  onStartActivity = [&engine](const engine::Intent& intent) {
    const engine::Intent* offered = intent.target ? intent.target.get() : &intent;
    if (offered->action != kActionSend || offered->type != "text/plain") {
      debugLog("Sharing: this page can only share plain text");
      return;
    }
    auto get = [&](const char* key) {
      auto it = offered->extras.find(key);
      return it == offered->extras.end() ? std::string() : it->second;
    };
    std::string subject = get(kExtraSubject), text = get(kExtraText), url;
    if (text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0) {
      const size_t end = text.find('\n');
      text = end == std::string::npos ? std::string() : text.substr(end + 1);
      url = pageAddress();
    }
    shareText(subject, text, url, [&engine, subject](const std::string& how) {
      if (how == "copied")
        engine::showToast(engine,
                          "Copied to the clipboard: " + (subject.empty() ? std::string("share text") : subject));
      else if (how == "refused")
        engine::showToast(engine, "This browser lets the game neither share nor copy");
    });
  };
}

namespace {
// Indexed by the enum's number, so the names must stay in the order of LogLevel, from 0 to 6.
const char* levelName(engine::PushClient::LogLevel l) {
  static const char* names[] = {"none", "fatal", "error", "warn", "info", "debug", "verbose"};
  return names[int(l)];
}
}  // namespace

void LogPushClient::setLogLevel(LogLevel log, LogLevel visual) {
  debugLog(std::string("Push client: log level ") + levelName(log) + ", on-screen alerts " + levelName(visual));
}

void LogPushClient::startInit(const std::string& appId) { debugLog("Push client: init with app id " + appId); }

void LogPushClient::handleNotificationOpened(OpenedHandler handler) { opened_ = std::move(handler); }

void LogPushClient::settings(const std::map<std::string, bool>& values) {
  std::string s = "Push client: settings";
  for (auto& [k, v] : values) s += " " + k + "=" + (v ? "true" : "false");
  debugLog(s);
}

void LogPushClient::endInit() {
  debugLog("Push client: init done; the page registers with no push service, so nothing is registered");
}

// As with the log levels, the names follow the enum's order.
void LogPushClient::setInFocusDisplaying(Display display) {
  static const char* names[] = {"not shown", "in-app alert", "system notification"};
  debugLog(std::string("Push client: notifications in the foreground: ") + names[int(display)]);
}

namespace {
// A language's files beside the page (locale/CODE/popit.mo, its game's words,
// and locale/CODE/iso_3166-1.mo, its country names), asked of the page, which
// may have asked for them before the program ran; each answer is the file's
// bytes, or none when it did not come.
struct LanguageFiles {
  std::vector<std::pair<int, std::function<void(std::string)>>> waiting;
  int next = 0;
  std::function<void()> came;
};
LanguageFiles& languageFiles() {
  static LanguageFiles f;
  return f;
}

void fetchLanguageFile(const std::string& url, std::function<void(std::string)> done) {
  LanguageFiles& f = languageFiles();
  const int id = ++f.next;
  f.waiting.emplace_back(id, std::move(done));
  popit_page_fetch_language_file(id, url.c_str());
}
}  // namespace

void installWebServices(engine::Engine& engine, std::function<void()> languageCame) {
  auto& s = engine.services();
  s.setUrls(std::make_unique<TabUrlOpener>(engine));
  s.setPicker(std::make_unique<ChooserPicker>());
  s.setBridge(std::make_unique<PageShareBridge>(engine));
  s.setPush(std::make_unique<LogPushClient>());
  s.setHaptics(std::make_unique<VibrationHaptics>());
  s.prefersReducedMotion = prefersReducedMotion();
  s.languageWishes = languageWishes();
  // Each language's words and country names are fetched when it is spoken;
  // the screens are drawn again when they come.
  languageFiles().came = std::move(languageCame);
  engine::setCatalogueFetch([](const std::string& code, std::function<void(std::string)> done) {
    fetchLanguageFile("locale/" + code + "/popit.mo", std::move(done));
  });
  engine::setCountryFetch([](const std::string& code, std::function<void(std::string)> done) {
    fetchLanguageFile("locale/" + code + "/iso_3166-1.mo", std::move(done));
  });
}

}  // namespace backends::web

extern "C" {
// The page's answer to popit_page_fetch_language_file: the bytes, or none (size 0).
EMSCRIPTEN_KEEPALIVE void popit_web_language_file(int id, const char* data, int size) {
  auto& f = backends::web::languageFiles();
  auto at = std::find_if(f.waiting.begin(), f.waiting.end(), [id](const auto& w) { return w.first == id; });
  if (at == f.waiting.end()) return;
  auto done = std::move(at->second);
  f.waiting.erase(at);
  done(size > 0 && data ? std::string(data, size_t(size)) : std::string());
  if (f.came) f.came();
}
}
