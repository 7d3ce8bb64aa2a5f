#pragma once
// The log: one line per event, kept for tests and for the script's `log`
// command, and printed to stderr with its level ("debug: ...") when it is at
// or above the level the program echoes from.
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };
// "debug", "info", "warning", "error".
const char* logLevelName(LogLevel level);

class Log {
 public:
  void write(const std::string& line, LogLevel level = LogLevel::Debug);
  // Lines since the last call of takeNew().
  std::vector<std::string> takeNew();
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& text) const;
  void setEcho(bool on) { echo_ = on; }
  // The lowest level printed when echoing: debug lines are for developers'
  // builds; --quiet leaves warnings and errors only.
  void setEchoFrom(LogLevel level) { echoFrom_ = level; }
  LogLevel echoFrom() const { return echoFrom_; }
  void clear() {
    lines_.clear();
    taken_ = 0;
  }

 private:
  std::vector<std::string> lines_;
  size_t taken_ = 0;
  bool echo_ = false;
  LogLevel echoFrom_ = LogLevel::Debug;
};

// Writes to the current engine's log.
void debugLog(const std::string& line);
void writeLog(LogLevel level, const std::string& line);
// Where lines go while no engine runs (all of popit-services' life): stderr,
// as "PROGRAM: level: line", from level `from` up.
void setStderrLog(const std::string& program, LogLevel from);

}  // namespace engine
