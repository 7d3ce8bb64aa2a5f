#pragma once
// The debug log: one line per event, printed to stderr and kept for tests
// and for the script's `log` command.
#include <string>
#include <vector>

namespace engine {

class Log {
 public:
  void write(const std::string& line);
  // Lines since the last call of takeNew().
  std::vector<std::string> takeNew();
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& text) const;
  void setEcho(bool on) { echo_ = on; }
  void clear() {
    lines_.clear();
    taken_ = 0;
  }

 private:
  std::vector<std::string> lines_;
  size_t taken_ = 0;
  bool echo_ = false;
};

// Writes to the current engine's log.
void debugLog(const std::string& line);

}  // namespace engine
