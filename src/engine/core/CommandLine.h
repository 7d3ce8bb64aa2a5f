#pragma once
// A program's flags, each named once with where its value goes, read from
// argv left to right. popit and popit-services both read theirs with it.
//
//   engine::CommandLine flags;
//   flags.text({"--config"}, configFile);
//   flags.number({"--frames"}, frames);
//   if (auto read = flags.parse(args); !read) ... read.error() ...
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

class CommandLine {
 public:
  // A flag with no value: sets `into`. One that `endsReading` stops the
  // reading there, with what follows unread (a program's --help).
  void flag(std::vector<std::string> names, bool& into, bool endsReading = false);
  // A flag followed by its value.
  void text(std::vector<std::string> names, std::string& into);
  // A flag followed by a whole number, 0 or more.
  void number(std::vector<std::string> names, int& into);

  // "--name=value" and "--name value" are one; "--" ends the flags (and
  // nothing may follow it). Fails with "unknown flag \"X\"", "unexpected
  // argument \"X\"", "X needs a value", "X takes no value" or
  // "X needs a whole number, not \"V\"".
  Result<void> parse(const std::vector<std::string>& args);
  // The argument a failed parse stopped at: the unknown one, or the flag
  // whose value is missing or wrong.
  const std::string& offending() const { return offending_; }

 private:
  struct Flag {
    std::vector<std::string> names;
    bool* on = nullptr;
    std::string* text = nullptr;
    int* number = nullptr;
    bool endsReading = false;
  };
  const Flag* find(const std::string& arg) const;

  std::vector<Flag> flags_;
  std::string offending_;
};

}  // namespace engine
