/*
 * Drives the game from a text script, one command a line, and writes the answers as lines of text
 * or JSON. run() reads the lines, runLine() splits each one and finds its command in a table, and
 * the command's method moves the pointer, steps frames or dumps state through the engine. Script
 * coordinates are in a 1080 by 1920 canvas and are scaled to the real screen on the way in and
 * back on the way out. Errors travel as a false result with the message in error_, and the first
 * one ends the run.
 */
#include "app/ScriptRunner.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Statics.h"
#include "engine/device/HeadlessServices.h"
#include "engine/device/Services.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "engine/store/Prefs.h"

namespace app {

using engine::Object;
using engine::Vec2;
using engine::Vec3;

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Copies an engine value into JSON, calling itself for the items of arrays and objects.
nlohmann::json toJson(const engine::Value& v) {
  using Kind = engine::Value::Kind;
  switch (v.kind()) {
    case Kind::Null:
      return nullptr;
    case Kind::Bool:
      return v.asBool();
    case Kind::Int:
      return v.asInt();
    case Kind::Number:
      return v.asNumber();
    case Kind::String:
      return v.asString();
    case Kind::Array: {
      nlohmann::json a = nlohmann::json::array();
      for (auto& item : v.items()) a.push_back(toJson(item));
      return a;
    }
    case Kind::Object: {
      nlohmann::json o = nlohmann::json::object();
      // keys() and items() run in parallel: the key at i belongs to the item at i. The JSON object
      // sorts its keys, so the order in a dump is not the order here.
      for (size_t i = 0; i < v.keys().size(); ++i) o[v.keys()[i]] = toJson(v.items()[i]);
      return o;
    }
  }
  return nullptr;
}

std::string jsonLine(const nlohmann::json& j) {
  // Names and texts come from players and files: never let bad UTF-8 stop a dump.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A script's numbers are finite: "nan" or "inf" would freeze game time or
// throw the pointer off every screen.
bool toFloat(const std::string& s, float& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  float f = std::strtof(s.c_str(), &end);
  // The whole word has to be used up, so "12px" is refused, and so is "1e99", which does not fit a
  // float. v is written only on success.
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(f)) return false;
  v = f;
  return true;
}

bool toInt(const std::string& s, int& v) {
  const char* end = s.data() + s.size();
  auto r = std::from_chars(s.data(), end, v);
  // Both tests are needed: from_chars reads "12x" as 12 without an error, and only the end pointer
  // shows the rest. In that case v has already changed, so callers must not use it after false.
  return r.ec == std::errc() && r.ptr == end;
}

// Parents come before their children, and siblings keep their order. The [i] of a target counts in
// this order.
void collect(Object& o, std::vector<Object*>& out) {
  out.push_back(&o);
  for (auto& c : o.children()) collect(*c, out);
}

// The text after the first `skip` words of a line, as typed.
std::string restAfter(const std::string& line, int skip) {
  size_t i = 0;
  for (int w = 0; w < skip; ++w) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
  // Only one space is dropped, so further ones belong to the text: "type /Name  Ada" with two
  // spaces gives " Ada" after skipping two words.
  if (i < line.size()) ++i;  // the one separating space
  return line.substr(std::min(i, line.size()));
}

}  // namespace

// Returning false lets a command end with "return fail(...)". run() later puts the script's name
// and line number in front of the message.
bool ScriptRunner::fail(const std::string& message) {
  error_ = message;
  return false;
}

Vec2 ScriptRunner::toScreen(Vec2 canvasPx) const {
  Vec2 screen = engine_.screenSize();
  // The smaller ratio makes the whole canvas fit: a 540 by 960 screen gives 0.5, so (1080, 1920)
  // becomes (540, 960), while 1080 by 2400 gives 1. toCanvas() must use the same scale, or dumped
  // places could not be tapped.
  float s = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
  return canvasPx * s;
}

Vec2 ScriptRunner::toCanvas(Vec2 screenPx) const {
  Vec2 screen = engine_.screenSize();
  float s = std::min(screen.x / 1080.0f, screen.y / 1920.0f);
  return screenPx / s;
}

bool ScriptRunner::frames(int n, float seconds) {
  for (int i = 0; i < n; ++i) {
    if (!driver_.step(engine_, seconds)) {
      // closed_ sets this apart from a failed command: runScript() ends with exit code 0 when the
      // window was closed.
      closed_ = true;
      return fail("the window was closed");
    }
  }
  return true;
}

// The press and the release each get a frame of their own, so the game sees the pointer down
// before it goes up. A tap therefore takes two frames of game time.
bool ScriptRunner::tapAt(Vec2 canvasPx) {
  engine_.pointer().moveTo(toScreen(canvasPx));
  engine_.pointer().press();
  if (!frames(1, 1.0f / 60)) return false;
  engine_.pointer().release();
  return frames(1, 1.0f / 60);
}

// Finds the objects a target names: "/" for all of them, "@Class" for those carrying that
// component, "@Class[2]" for the third of these, and anything else as a path. When a class or path
// matches nothing, the list is empty and error says why; malformed is set only for an index that
// cannot be read, so dump() can tell a mistyped target from an absent object.
std::vector<Object*> ScriptRunner::resolve(const std::string& target, std::string& error, bool* malformed) const {
  std::vector<Object*> all;
  for (auto* r : engine_.allRoots()) collect(*r, all);
  if (target == "/") return all;
  if (!target.empty() && target[0] == '@') {
    std::string cls = target.substr(1);
    int index = -1;
    size_t br = cls.find('[');
    if (br != std::string::npos) {
      // For "Toy[2]" the bracket is at 3 and the size is 6, so one character from 4 on is read:
      // "2". The closing bracket is tested first, which keeps that length from going below zero.
      if (cls.back() != ']' || !toInt(cls.substr(br + 1, cls.size() - br - 2), index) || index < 0) {
        error = "bad index in target \"" + target + "\"";
        if (malformed) *malformed = true;
        return {};
      }
      cls = cls.substr(0, br);
    }
    std::vector<Object*> found;
    for (auto* o : all)
      for (auto& c : o->components())
        if (cls == c->typeName()) {
          // Stopping at the first match lists an object once, even when it carries two components
          // of the class; otherwise the indexes would shift.
          found.push_back(o);
          break;
        }
    if (index >= 0) {
      if (size_t(index) >= found.size()) {
        error = "no object number " + std::to_string(index) + " carries " + cls + " (" + std::to_string(found.size()) +
                " do)";
        return {};
      }
      return {found[size_t(index)]};
    }
    if (found.empty()) error = "no object carries " + cls;
    return found;
  }
  std::string path = target;
  // A leading slash is optional: "/Menu/Play" and "Menu/Play" name the same object.
  if (!path.empty() && path[0] == '/') path = path.substr(1);
  if (Object* o = engine_.find(path)) return {o};
  error = "no object at \"" + target + "\"";
  return {};
}

nlohmann::json ScriptRunner::dumpObject(const Object& o) const {
  nlohmann::json j;
  j["path"] = o.path();
  j["name"] = o.name;
  j["active"] = o.activeInHierarchy();
  // As the transform defines them (x, then y, then z, each in [0, 360)), to
  // the thousandth of a degree so that float noise does not show.
  Vec3 e = o.transform.localEulerAngles();
  nlohmann::json rotation = nlohmann::json::array();
  for (int i = 0; i < 3; ++i) {
    double d = std::round(double(e[i]) * 1000.0) / 1000.0;
    // 0 rather than -0 (an unturned axis), and 359.9996 is a whole turn.
    rotation.push_back(d >= 360.0 || d == 0.0 ? 0.0 : d);
  }
  j["rotation"] = rotation;
  // The rectangle comes from the UI layout if there is one, else from the box collider as the main
  // camera sees it. With neither, or a collider but no camera, "rect" is null.
  engine::Rect r{};
  bool hasRect = false;
  if (o.get<engine::RectTransform>()) {
    r = engine::uiScreenRect(engine_, o);
    hasRect = true;
  } else if (auto col = o.get<engine::BoxCollider>()) {
    if (auto cam = engine::Camera::main()) {
      r = col->screenRect(*cam, engine_.screenSize());
      hasRect = true;
    }
  }
  if (hasRect) {
    // Position and size are both turned into canvas units, so a script can pass numbers from a
    // dump straight to "tap".
    Vec2 p = toCanvas({r.x, r.y}), s = toCanvas({r.w, r.h});
    using engine::Inspector;
    j["rect"] = {Inspector::shortest(p.x), Inspector::shortest(p.y), Inspector::shortest(s.x),
                 Inspector::shortest(s.y)};
  } else {
    j["rect"] = nullptr;
  }
  // The object's own text wins; failing that, the first direct child with one lends its label, as
  // for a button with its caption in a child. Deeper descendants are not searched.
  const engine::Text* label = o.get<engine::Text>();
  if (!label)
    for (auto& c : o.children())
      if ((label = c->get<engine::Text>())) break;
  if (label) j["text"] = label->text;
  nlohmann::json comps = nlohmann::json::array();
  for (auto& c : o.components()) {
    engine::Inspector in;
    c->inspect(in);
    nlohmann::json cj = toJson(in.fields);
    // Written after the fields, so a component's own field called "type" is replaced by the class
    // name.
    cj["type"] = c->typeName();
    comps.push_back(cj);
  }
  j["components"] = comps;
  return j;
}

// ---- The commands ----

const std::vector<ScriptRunner::Command>& ScriptRunner::commands() {
  // The two numbers are the fewest and the most words allowed, counting the command itself: "tap X
  // Y" is 3 and 3. A most of -1 sets no limit, for commands whose last part may hold spaces.
  static const std::vector<Command> table = {
      {"frame", "frame [N] [SECONDS]", 1, 3, &ScriptRunner::frame},
      {"pointer", "pointer X Y", 3, 3, &ScriptRunner::pointer},
      {"press", "press", 1, 1, &ScriptRunner::press},
      {"release", "release", 1, 1, &ScriptRunner::release},
      {"touch", "touch ID X Y", 4, 4, &ScriptRunner::touch},
      {"untouch", "untouch ID", 2, 2, &ScriptRunner::untouch},
      {"tap", "tap X Y", 3, 3, &ScriptRunner::tap},
      {"drag", "drag X1 Y1 X2 Y2 STEPS", 6, 6, &ScriptRunner::drag},
      {"click", "click TARGET", 2, 2, &ScriptRunner::click},
      {"type", "type TARGET TEXT", 2, -1, &ScriptRunner::type},
      {"dump", "dump TARGET", 2, 2, &ScriptRunner::dump},
      {"statics", "statics", 1, 1, &ScriptRunner::statics},
      {"operations", "operations", 1, 1, &ScriptRunner::operations},
      {"prefs", "prefs", 1, 1, &ScriptRunner::prefs},
      {"log", "log", 1, 1, &ScriptRunner::log},
      {"back", "back", 1, 1, &ScriptRunner::back},
      {"screenshot", "screenshot FILE", 2, 2, &ScriptRunner::screenshot},
      {"pick", "pick FILE", 2, -1, &ScriptRunner::pick},
  };
  return table;
}

// Reads count numbers starting at word from, where word 0 is the command. It does not check that
// the words exist; the table's minimum, tested in runLine(), has to cover them.
bool ScriptRunner::numbers(const Line& l, size_t from, size_t count, std::vector<float>& out) {
  out.resize(count);
  for (size_t i = 0; i < count; ++i)
    if (!toFloat(l.words[from + i], out[i])) return fail("not a number: \"" + l.words[from + i] + "\"");
  return true;
}

bool ScriptRunner::fingerId(const std::string& word, int& id) {
  if (!toInt(word, id) || id < 0) return fail("a finger's ID must be a whole number of at least 0: \"" + word + "\"");
  return true;
}

bool ScriptRunner::frame(const Line& l) {
  const auto& w = l.words;
  int n = 1;
  float secs = 1.0f / 60;
  // "frame 0" is allowed and draws nothing.
  if (w.size() >= 2 && (!toInt(w[1], n) || n < 0)) return fail("frame count must be a whole number: \"" + w[1] + "\"");
  if (w.size() == 3 && (!toFloat(w[2], secs) || secs < 0))
    return fail("frame length must be a finite number of seconds, 0 or more: \"" + w[2] + "\"");
  return frames(n, secs);
}

bool ScriptRunner::pointer(const Line& l) {
  std::vector<float> v;
  if (!numbers(l, 1, 2, v)) return false;
  // Moving draws no frame, and neither do "press", "release", "touch" and "untouch", so several of
  // them can be put together before one "frame".
  engine_.pointer().moveTo(toScreen({v[0], v[1]}));
  return true;
}

bool ScriptRunner::press(const Line&) {
  engine_.pointer().press();
  return true;
}

bool ScriptRunner::release(const Line&) {
  engine_.pointer().release();
  return true;
}

bool ScriptRunner::touch(const Line& l) {
  std::vector<float> v;
  int id = 0;
  if (!numbers(l, 2, 2, v) || !fingerId(l.words[1], id)) return false;
  engine_.touchDown(id, toScreen({v[0], v[1]}));
  return true;
}

bool ScriptRunner::untouch(const Line& l) {
  int id = 0;
  if (!fingerId(l.words[1], id)) return false;
  // Lifting a finger that is not down stops the script.
  if (!engine_.touchUp(id)) return fail("no finger " + l.words[1] + " is down");
  return true;
}

bool ScriptRunner::tap(const Line& l) {
  std::vector<float> v;
  if (!numbers(l, 1, 2, v)) return false;
  return tapAt({v[0], v[1]});
}

bool ScriptRunner::drag(const Line& l) {
  std::vector<float> v;
  int steps = 0;
  if (!numbers(l, 1, 4, v)) return false;
  if (!toInt(l.words[5], steps) || steps < 1) return fail("drag steps must be a whole number of at least 1");
  Vec2 a{v[0], v[1]}, b{v[2], v[3]};
  engine_.pointer().moveTo(toScreen(a));
  engine_.pointer().press();
  if (!frames(1, 1.0f / 60)) return false;
  for (int i = 1; i <= steps; ++i) {
    // With 4 steps from (0, 0) to (100, 0) the pointer goes to 25, 50, 75 and 100. The press and
    // the release add a frame each, so the whole drag takes 6 frames.
    engine_.pointer().moveTo(toScreen(a + (b - a) * (float(i) / float(steps))));
    if (!frames(1, 1.0f / 60)) return false;
  }
  engine_.pointer().release();
  return frames(1, 1.0f / 60);
}

// Taps the middle of the one object the target names. More than one match is an error rather than
// a guess, and verb only completes the message.
bool ScriptRunner::tapTarget(const std::string& target, const char* verb) {
  std::string err;
  auto objs = resolve(target, err);
  if (objs.empty()) return fail(err);
  if (objs.size() > 1) return fail("\"" + target + "\" names " + std::to_string(objs.size()) + " objects; add [i]");
  Object* o = objs[0];
  engine::Rect r{};
  // The same choice as in dumpObject(), layout before collider, so the tap lands in the middle of
  // the dumped rectangle.
  if (o->get<engine::RectTransform>())
    r = engine::uiScreenRect(engine_, *o);
  else if (auto col = o->get<engine::BoxCollider>(); col && engine::Camera::main())
    r = col->screenRect(*engine::Camera::main(), engine_.screenSize());
  else
    return fail("\"" + target + "\" has no place on the screen to " + verb);
  // tapAt() takes canvas units and scales them again, so the screen position has to be converted
  // back first.
  return tapAt(toCanvas(r.center()));
}

bool ScriptRunner::click(const Line& l) { return tapTarget(l.words[1], "click"); }

bool ScriptRunner::type(const Line& l) {
  // The tap comes first, so the game can react to it before the text arrives. With its two frames
  // and the one below, typing takes three.
  if (!tapTarget(l.words[1], "type")) return false;
  engine_.typeText(restAfter(l.text, 2));
  return frames(1, 1.0f / 60);
}

bool ScriptRunner::dump(const Line& l) {
  std::string err;
  bool malformed = false;
  auto objs = resolve(l.words[1], err, &malformed);
  // Only an unreadable index stops the script; an index past the end, such as [5] of three
  // objects, counts as nothing found.
  if (malformed) return fail(err);
  // Nothing there is an answer too: a driver asks to find out. Its place
  // in a file run's output is one empty line; a driver's answer is only
  // the empty line that ends every answer.
  if (objs.empty() && !endAnswers_) out_ << "\n";
  for (auto* o : objs) out_ << jsonLine(dumpObject(*o)) << "\n";
  return true;
}

bool ScriptRunner::statics(const Line&) {
  out_ << jsonLine(toJson(engine::dumpStatics())) << "\n";
  return true;
}

bool ScriptRunner::operations(const Line&) {
  out_ << jsonLine(toJson(engine::dumpOperations())) << "\n";
  return true;
}

bool ScriptRunner::prefs(const Line&) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : engine_.prefs().all()) {
    // A saved value is either a 32-bit integer or text, and the JSON keeps the difference: 5 stays
    // a number and "5" a string.
    if (auto i = std::get_if<int32_t>(&v))
      j[k] = *i;
    else
      j[k] = std::get<std::string>(v);
  }
  out_ << jsonLine(j) << "\n";
  return true;
}

bool ScriptRunner::log(const Line&) {
  // One line each, never an empty one, so the lines stay countable and a
  // driver's end of answer stays unambiguous.
  for (auto l : engine_.log().takeNew()) {
    for (char& c : l)
      if (c == '\n' || c == '\r') c = ' ';
    out_ << (l.empty() ? " " : l) << "\n";
  }
  return true;
}

bool ScriptRunner::back(const Line&) {
  engine_.pressBack();
  return frames(1, 1.0f / 60);
}

bool ScriptRunner::screenshot(const Line& l) {
  if (auto shot = driver_.screenshot(engine_, l.words[1]); !shot) return fail(shot.error());
  return true;
}

// The file the player chooses in the next media picker the game opens
// (the designer's Photo and My sound buttons). The rest of the line is the
// path, spaces and all.
bool ScriptRunner::pick(const Line& l) {
  // The cast to a pointer gives null when another kind of picker is installed, which makes this an
  // error message instead of an exception.
  auto* picker = dynamic_cast<engine::HeadlessPicker*>(&engine_.services().picker());
  if (!picker) return fail("pick: this run's media picker is the system's own dialog");
  picker->answerNext(restAfter(l.text, 1));
  return true;
}

bool ScriptRunner::runLine(const std::string& raw) {
  std::string text = raw;
  // Files with Windows line ends leave a '\r' here. Splitting into words would drop it, but "type"
  // and "pick" use the raw text and would pass it on.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  auto w = words(text);
  // Empty lines and comments succeed without doing anything. The '#' has to start the line's first
  // word: after "tap 1 2" it would count as a further word and be refused.
  if (w.empty() || w[0][0] == '#') return true;
  for (const Command& c : commands()) {
    if (w[0] != c.name) continue;
    int n = int(w.size());
    // The count is checked before the command runs, so the methods can index their required words
    // without testing the size.
    if (n < c.minWords || (c.maxWords >= 0 && n > c.maxWords)) return fail(std::string("usage: ") + c.usage);
    return (this->*c.run)(Line{text, w});
  }
  return fail("unknown command \"" + w[0] + "\"");
}

bool ScriptRunner::run(std::istream& in, const std::string& name) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!runLine(line)) {
      // Lines are counted from 1, with empty lines and comments included, so the message gives the
      // place an editor shows: "stdin:3: no finger 2 is down".
      error_ = name + ":" + std::to_string(n) + ": " + error_;
      out_.flush();
      return false;
    }
    // This ends the answer even when the command printed nothing, so a driver can wait for the
    // empty line after each line it sends.
    if (endAnswers_) out_ << "\n";
    // Flushed after each line, because a driver reading through a pipe waits for this answer
    // before it sends the next command.
    out_.flush();
  }
  return true;
}

}  // namespace app
