#pragma once
// The game's static state (counters, current indices, singletons) is listed
// here by the classes that own it, so that one call puts all of it back to
// how a run starts and `statics` can print it.
#include <functional>
#include <string>
#include <vector>
#include "engine/core/Value.h"

namespace engine {

struct StaticField {
  std::string name;  // "PopCountHandler.popCount"
  std::function<Value()> read;
  std::function<void()> reset;
};

// Declare one at namespace scope in the owning class's .cpp file.
struct RegisterStatic {
  RegisterStatic(std::string name, std::function<Value()> read, std::function<void()> reset);
};

const std::vector<StaticField>& staticFields();
// Puts every registered static back to its starting value; run when an
// engine ends, so that runs in one process start clean.
void resetAllStatics();
Value dumpStatics();

}  // namespace engine
