/*
 * Lets the player pick a picture or sound file on a desktop, and answers push calls by logging
 * alone. A pick goes to the desktop portal when one is available; if that is not so, or the portal
 * reports no answer, a dialog program runs as a child process. Both routes share one waiting
 * callback, so only one pick can be open at a time. The child's result is collected in poll(),
 * which has to be called repeatedly until the dialog ends.
 */
#include "backends/desktop/DesktopServices.h"

#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/media/AudioDecode.h"
#include "engine/media/ImageDecode.h"

namespace backends::desktop {

using engine::debugLog;

namespace {
// Only what the decoders read is offered, by either case of its extension.
std::string filterOf(const std::string& label, const std::vector<std::string>& extensions) {
  // With the label "Pictures" and the one extension "png" this builds "--file-filter=Pictures |
  // *.png *.PNG".
  std::string filter = "--file-filter=" + label + " |";
  for (const auto& e : extensions) {
    std::string upper = e;
    // The cast matters because toupper is undefined for a negative char.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    filter += " *." + e + " *." + upper;
  }
  return filter;
}
}  // namespace

std::vector<std::string> DialogPicker::commandFor(const std::string& title, bool audio) const {
  std::vector<std::string> cmd{program_, "--file-selection", "--title=" + title};
  if (audio) {
    cmd.push_back(filterOf("Audio files", engine::audioFileExtensions()));
  } else {
    cmd.push_back(filterOf("Pictures", engine::imageFileExtensions()));
  }
  cmd.push_back("--file-filter=All files | *");
  return cmd;
}

void DialogPicker::pickImage(Callback cb, const std::string& title, const std::string&) {
  open(std::move(cb), title, false);
}
void DialogPicker::pickAudio(Callback cb, const std::string& title, const std::string&) {
  open(std::move(cb), title, true);
}

void DialogPicker::open(Callback cb, const std::string& title, bool audio) {
  // A request made while another is open is dropped without its callback being called, so waiting_
  // still belongs to the first.
  if (child_ || portal_.waiting()) {
    debugLog("File picker: a file dialog is already open");
    return;
  }
  // Stored before either route starts, since the portal's answer and the dialog's both take the
  // callback from here.
  waiting_ = std::move(cb);
  if (portal_.available()) {
    std::vector<std::string> patterns;
    for (const auto& e : audio ? engine::audioFileExtensions() : engine::imageFileExtensions()) {
      std::string upper = e;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      patterns.push_back("*." + e);
      patterns.push_back("*." + upper);
    }
    // The failure handler copies title because it may run after this call's reference has ended.
    // When open() returns false, control falls through to the dialog program.
    bool asked = portal_.open(
        title, audio ? "Audio files" : "Pictures", patterns,
        [this](std::optional<std::string> path) {
          auto done = std::move(waiting_);
          waiting_ = nullptr;
          if (done) done(std::move(path));
        },
        [this, title, audio](const std::string& why) {
          debugLog("File picker: the desktop portal did not answer (" + why + "), so " + program_ + " asks instead");
          openDialog(title, audio);
        });
    if (asked) return;
  }
  openDialog(title, audio);
}

// Expects waiting_ to be filled already. If the program is absent or does not start, waiting_ is
// emptied uncalled and only the log says why.
void DialogPicker::openDialog(const std::string& title, bool audio) {
  if (!programExists(program_)) {
    debugLog("File picker: no desktop portal runs and " + program_ +
             " is not installed, so no file can be picked (apt-get install zenity)");
    waiting_ = nullptr;
    return;
  }
  auto child = std::make_unique<Process>();
  if (!child->start(commandFor(title, audio), {.captureOutput = true})) {
    debugLog("File picker: " + program_ + " did not start");
    waiting_ = nullptr;
    return;
  }
  // Kept only after a successful start, so a failed one does not block the next pick.
  child_ = std::move(child);
}

void DialogPicker::poll() {
  portal_.poll();
  if (!child_) return;
  auto code = child_->poll();
  if (!code) return;
  // Read before the reset below destroys the process that holds it.
  std::string out = child_->takeOutput();
  child_.reset();
  // Both child_ and waiting_ are cleared before the call, so a callback may ask for another pick
  // without its new request being wiped.
  auto cb = std::move(waiting_);
  waiting_ = nullptr;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (*code == 0 && !out.empty()) {
    if (cb) cb(out);
    return;
  }
  // Exit code 1 counts as an ordinary cancel and is not logged.
  if (*code != 1) debugLog("File picker: the file dialog failed (exit code " + std::to_string(*code) + ")");
  if (cb) cb(std::nullopt);  // closed or cancelled: no path
}

namespace {
const char* levelName(engine::PushClient::LogLevel l) {
  static const char* names[] = {"none", "fatal", "error", "warn", "info", "debug", "verbose"};
  // The names must stay in the enum's order, with values from 0 to 6, as nothing checks the index.
  return names[int(l)];
}
}  // namespace

void LogPushClient::setLogLevel(LogLevel log, LogLevel visual) {
  // Only Verbose itself turns on the messages of the other methods; the line below is logged at
  // every level.
  verbose_ = log == LogLevel::Verbose;
  debugLog(std::string("Push client: log level ") + levelName(log) + ", on-screen alerts " + levelName(visual));
}

void LogPushClient::startInit(const std::string& appId) {
  if (verbose_) debugLog("Push client: init with app id " + appId);
}

void LogPushClient::handleNotificationOpened(OpenedHandler handler) {
  opened_ = std::move(handler);
  if (verbose_) debugLog("Push client: handler for opened notifications set");
}

void LogPushClient::settings(const std::map<std::string, bool>& values) {
  if (!verbose_) return;
  std::string s = "Push client: settings";
  for (auto& [k, v] : values) s += " " + k + "=" + (v ? "true" : "false");
  debugLog(s);
}

void LogPushClient::endInit() {
  if (verbose_) debugLog("Push client: init done; a desktop has no push service, so nothing is registered");
}

void LogPushClient::setInFocusDisplaying(Display display) {
  static const char* names[] = {"not shown", "in-app alert", "system notification"};
  if (verbose_) debugLog(std::string("Push client: notifications in the foreground: ") + names[int(display)]);
}

void installDesktopServices(engine::Engine& engine) {
  auto& s = engine.services();
  s.setPicker(std::make_unique<DialogPicker>());
  s.setPush(std::make_unique<LogPushClient>());
}

}  // namespace backends::desktop
