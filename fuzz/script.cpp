// The script language, on the demo scene, as a driver or a hand may write it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScriptRunner.h"
#include "content/DemoScene.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/runtime/Runtime.h"

// Scripts that ask for a great many frames are slow, not wrong: leave them out.
static bool asksForLittle(const std::string& s) {
  size_t digits = 0;
  for (char c : s) {
    digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
    if (digits > 3) return false;
  }
  return s.size() < 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script(reinterpret_cast<const char*>(data), size);
  if (!asksForLittle(script)) return -1;
  engine::Runtime engine;
  content::registerDemoScene(engine);
  engine.openScene(content::kDemoScene);
  engine::HeadlessDriver driver;
  std::ostringstream out;
  app::ScriptRunner runner(engine, driver, out);
  std::istringstream in(script);
  runner.run(in, "fuzz");
  return 0;
}
