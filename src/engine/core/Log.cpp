/*
 * Holds log lines in memory and routes each new one to the current engine's log or, when no engine
 * is current, straight to stderr. An index marks how far takeNew() has read, so write() must shift
 * it whenever it drops old lines.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

const char* logLevelName(LogLevel level) {
  // Indexed by the enum's value, so the order must match LogLevel.
  static const char* names[] = {"debug", "info", "warning", "error"};
  return names[static_cast<int>(level)];
}

void Log::write(const std::string& line, LogLevel level) {
  // Keep memory bounded over long runs: the oldest half goes once the log is large.
  if (lines_.size() >= 100000) {
    size_t drop = lines_.size() / 2;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(drop));
    // With 100000 lines, 50000 go: a mark at 70000 becomes 20000, still on the same line, while a
    // mark at 30000 becomes 0 and the 20000 unread lines among those dropped are not handed out.
    taken_ = taken_ > drop ? taken_ - drop : 0;
  }
  lines_.push_back(line);
  if (echo_ && level >= echoFrom_) std::fprintf(stderr, "%s: %s\n", logLevelName(level), line.c_str());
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

void debugLog(const std::string& line) { writeLog(LogLevel::Debug, line); }

namespace {
std::string g_program;  // set once at the start, before any thread
LogLevel g_stderrFrom = LogLevel::Debug;
}  // namespace

void setStderrLog(const std::string& program, LogLevel from) {
  g_program = program;
  g_stderrFrom = from;
}

void writeLog(LogLevel level, const std::string& line) {
  if (Engine::hasCurrent()) {
    Engine::current().log().write(line, level);
  } else if (level >= g_stderrFrom) {
    std::string prefix = g_program.empty() ? "" : g_program + ": ";
    std::fprintf(stderr, "%s%s: %s\n", prefix.c_str(), logLevelName(level), line.c_str());
  }
}

}  // namespace engine
