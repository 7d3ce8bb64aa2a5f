/*
 * Appends lines to a bounded list, with taken_ counting those already handed out by takeNew().
 * debugLog falls back to stderr when there is no engine.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/core/Engine.h"

namespace engine {

void Log::write(const std::string& line) {
  // Keep memory bounded over long runs: the oldest half goes once the log is large.
  if (lines_.size() >= 100000) {
    size_t drop = lines_.size() / 2;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(drop));
    // The mark shifts with the erased lines: at 100000 lines with 70000 taken, 50000 go and 20000
    // still count as taken.
    taken_ = taken_ > drop ? taken_ - drop : 0;
  }
  lines_.push_back(line);
  if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
}

std::vector<std::string> Log::takeNew() {
  std::vector<std::string> out(lines_.begin() + static_cast<long>(taken_), lines_.end());
  taken_ = lines_.size();
  return out;
}

bool Log::contains(const std::string& text) const {
  for (auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void debugLog(const std::string& line) {
  if (Engine::hasCurrent())
    Engine::current().log().write(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace engine
