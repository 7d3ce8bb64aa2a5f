/*
 * Matches arguments, left to right, against the registered flags and writes each value straight
 * into the caller's variable. Those variables must therefore outlive parse(), and a failed parse
 * leaves the values read before the failure in place.
 */
#include "engine/core/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace engine {

// Exactly one of the three pointers is set by each registering method; parse() tells the kind of
// flag by it.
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
  auto stop = [&](const std::string& at, const std::string& message) {
    offending_ = at;
    return fail(message);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--" ends the flags; neither program takes other arguments after it.
    if (a == "--") {
      if (i + 1 < args.size()) return stop(args[i + 1], "unexpected argument \"" + args[i + 1] + "\"");
      return {};
    }
    // "--name=value" is "--name value".
    std::string name = a;
    std::optional<std::string> inlineValue;
    // Only the first "=" splits, and only after "--": "--config=a=b" gives "a=b", while "-c=x" is
    // looked up whole.
    if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      inlineValue = a.substr(eq + 1);
    }
    const Flag* f = find(name);
    if (!f) return stop(a, (a.rfind("-", 0) == 0 ? "unknown flag \"" : "unexpected argument \"") + a + "\"");
    if (f->on) {
      if (inlineValue) return stop(a, name + " takes no value");
      *f->on = true;
      if (f->endsReading) return {};
      continue;
    }
    if (!inlineValue && i + 1 >= args.size()) return stop(a, name + " needs a value");
    // The next argument is taken as it stands, even if it looks like a flag, and the index moves
    // past it.
    const std::string v = inlineValue ? *inlineValue : args[++i];
    if (f->text) {
      *f->text = v;
      continue;
    }
    int n = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    // The number must use up the whole text: "12x" stops early, an empty value or one too large
    // for an int sets an error, and "-3" parses but is refused as negative.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0)
      return stop(name, name + " needs a whole number, not \"" + v + "\"");
    *f->number = n;
  }
  return {};
}

}  // namespace engine
