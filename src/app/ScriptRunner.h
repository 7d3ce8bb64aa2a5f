#pragma once
// Runs a line-based script against the game, frame by frame, the way a
// player's finger would: pointer moves, presses, drags, clicks on UI
// elements by path, typing, and dumps of what is on screen as JSON.
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FrameDriver.h"
#include "engine/core/Math.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace app {

class ScriptRunner {
 public:
  ScriptRunner(engine::Engine& engine, engine::FrameDriver& driver, std::ostream& out)
      : engine_(engine), driver_(driver), out_(out) {}

  // Runs every line; on a bad line, stops and returns false with error()
  // naming the line ("script.txt:7: ..."). Each line's answer is flushed
  // before the next line is read.
  bool run(std::istream& in, const std::string& name);
  // For a driver that reads the answers as they come (standard input): each
  // line's answer, even none, ends with one empty line, which no answer line
  // ever is.
  void endEachAnswer(bool on) { endAnswers_ = on; }
  // Runs one line; false with error() set when it cannot.
  bool runLine(const std::string& line);
  const std::string& error() const { return error_; }
  // Set once the window was closed during the script.
  bool closed() const { return closed_; }

  // The objects a target names: "/" (every object), a path from the scene
  // root, "@Class" or "@Class[i]" (objects carrying that component, in
  // scene order). None, with error() saying why, when it names nothing;
  // `malformed` is set only for a target that cannot name anything.
  std::vector<engine::Object*> resolve(const std::string& target, std::string& error, bool* malformed = nullptr) const;
  nlohmann::json dumpObject(const engine::Object& o) const;

 private:
  // A script line: as typed (without a trailing CR), and split into words,
  // the command first.
  struct Line {
    const std::string& text;
    const std::vector<std::string>& words;
  };
  // One command: its name, the usage line a wrong count of words gets, the
  // counts it takes (the command included; -1: any more), and what it does.
  struct Command {
    const char* name;
    const char* usage;
    int minWords;
    int maxWords;
    bool (ScriptRunner::*run)(const Line&);
  };
  static const std::vector<Command>& commands();

  bool frame(const Line& l);
  bool pointer(const Line& l);
  bool press(const Line& l);
  bool release(const Line& l);
  bool touch(const Line& l);
  bool untouch(const Line& l);
  bool tap(const Line& l);
  bool drag(const Line& l);
  bool click(const Line& l);
  bool type(const Line& l);
  bool dump(const Line& l);
  bool statics(const Line& l);
  bool operations(const Line& l);
  bool prefs(const Line& l);
  bool log(const Line& l);
  bool back(const Line& l);
  bool screenshot(const Line& l);
  bool pick(const Line& l);

  bool fail(const std::string& message);
  // The words from `from` on as `count` finite numbers, or a failure naming the first that is not.
  bool numbers(const Line& l, size_t from, size_t count, std::vector<float>& out);
  bool fingerId(const std::string& word, int& id);
  // Taps the one object `target` names where it shows on the screen.
  bool tapTarget(const std::string& target, const char* verb);
  bool frames(int n, float seconds);
  engine::Vec2 toScreen(engine::Vec2 canvasPx) const;
  engine::Vec2 toCanvas(engine::Vec2 screenPx) const;
  bool tapAt(engine::Vec2 canvasPx);

  engine::Engine& engine_;
  engine::FrameDriver& driver_;
  std::ostream& out_;
  std::string error_;
  bool closed_ = false;
  bool endAnswers_ = false;
};

}  // namespace app
