/*
 * Keeps a table of flags and writes each value straight into the caller's variable as parse()
 * meets it. Values read before a failure therefore stay written, and a repeated flag keeps its
 * last value.
 */
#include "engine/core/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace engine {

void CommandLine::flag(std::vector<std::string> names, bool& into, bool endsReading) {
  flags_.push_back({std::move(names), &into, nullptr, nullptr, endsReading});
}

void CommandLine::text(std::vector<std::string> names, std::string& into) {
  flags_.push_back({std::move(names), nullptr, &into, nullptr, false});
}

void CommandLine::number(std::vector<std::string> names, int& into) {
  flags_.push_back({std::move(names), nullptr, nullptr, &into, false});
}

const CommandLine::Flag* CommandLine::find(const std::string& arg) const {
  for (const Flag& f : flags_)
    if (std::find(f.names.begin(), f.names.end(), arg) != f.names.end()) return &f;
  return nullptr;
}

Result<void> CommandLine::parse(const std::vector<std::string>& args) {
  offending_.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const Flag* f = find(a);
    if (!f) {
      offending_ = a;
      return fail("unknown flag \"" + a + "\"");
    }
    // Exactly one of on, text and number is set in an entry, so once on and text are ruled out the
    // flag takes a number.
    if (f->on) {
      *f->on = true;
      if (f->endsReading) return {};
      continue;
    }
    if (i + 1 >= args.size()) {
      offending_ = a;
      return fail(a + " needs a value");
    }
    // The next argument is taken as the value whatever it looks like, even another flag's name.
    const std::string& v = args[++i];
    if (f->text) {
      *f->text = v;
      continue;
    }
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    // "12x" stops short of the end, "-3" is negative and a number too large for int sets ec, so
    // all three are refused.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0) {
      offending_ = a;
      return fail(a + " needs a whole number, not \"" + v + "\"");
    }
    *f->number = n;
  }
  return {};
}

}  // namespace engine
