#include "engine/device/HeadlessServices.h"

#include "engine/core/Log.h"

namespace engine {

void HeadlessUrlOpener::open(const std::string& url) { debugLog("Not opening " + url + ": no device to open it on"); }

void HeadlessPicker::pickImage(Callback callback, const std::string& title, const std::string&) {
  cancelLater(std::move(callback), title);
}

void HeadlessPicker::pickAudio(Callback callback, const std::string& title, const std::string&) {
  cancelLater(std::move(callback), title);
}

void HeadlessPicker::cancelLater(Callback callback, const std::string& title) {
  debugLog("Media picker: no files of a device to pick from, so \"" + title + "\" is cancelled");
  waiting_.push_back(std::move(callback));
}

void HeadlessPicker::poll() {
  if (waiting_.empty()) return;  // every frame, so the usual case costs nothing
  // Taken out first: a callback may start another pick, which waits for the next poll.
  std::vector<Callback> answering;
  answering.swap(waiting_);
  for (auto& callback : answering)
    if (callback) callback(std::nullopt);
}

}  // namespace engine
