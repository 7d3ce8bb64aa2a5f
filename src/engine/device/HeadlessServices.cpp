/*
 * Stands in for a device by logging what would have reached it. Each pick is queued with its
 * answer already settled, a named path or none, and the next poll runs its callback.
 */
#include "engine/device/HeadlessServices.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void HeadlessUrlOpener::open(const std::string& url) { debugLog("Not opening " + url + ": no device to open it on"); }

void HeadlessHaptics::pulse(float strength, float seconds) {
  // Tests the count before raising it, so only the first pulse logs; adding 0.5 rounds, so 0.0256
  // s prints as 26 ms.
  if (pulses++ == 0)
    debugLog("Haptic pulse of " + std::to_string(int(seconds * 1000 + 0.5f)) + " ms at " +
             std::to_string(int(strength * 100 + 0.5f)) + "%: no vibration motor in this run");
}

void HeadlessPicker::pickImage(Callback callback, const std::string& title, const std::string&) {
  answerLater(std::move(callback), title);
}

void HeadlessPicker::pickAudio(Callback callback, const std::string& title, const std::string&) {
  answerLater(std::move(callback), title);
}

void HeadlessPicker::answerNext(std::string path) { named_.push_back(std::move(path)); }

void HeadlessPicker::answerLater(Callback callback, const std::string& title) {
  // Settled as the pick opens: a file named afterwards goes to a later pick, and no value means
  // cancelled.
  std::optional<std::string> answer;
  if (!named_.empty()) {
    answer = std::move(named_.front());
    named_.erase(named_.begin());
  } else {
    debugLog("Media picker: no files of a device to pick from, so \"" + title + "\" is cancelled");
  }
  // Both lists must grow together, since poll pairs callback and answer by index.
  waiting_.push_back(std::move(callback));
  answers_.push_back(std::move(answer));
}

void HeadlessPicker::poll() {
  if (waiting_.empty()) return;  // every frame, so the usual case costs nothing
  // Taken out first: a callback may start another pick, which waits for the next poll.
  std::vector<Callback> answering;
  std::vector<std::optional<std::string>> answers;
  answering.swap(waiting_);
  answers.swap(answers_);
  for (size_t i = 0; i < answering.size(); ++i)
    if (answering[i]) answering[i](answers[i]);
}

}  // namespace engine
