#pragma once
// `popit --headless --script -` as a driver runs it: through a pipe, one
// command at a time, each chosen from the answers before it, in a fresh data
// folder with an empty settings file.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/desktop/Process.h"
#include "support/TempDir.h"

namespace testing_support {

struct ScriptedGame {
  backends::desktop::Process game;
  TempDir dir;

  bool start(bool joinErrors = false) {
    auto config = dir.write("popit.toml", "");
    return game.start({std::string(POPIT_BINARY_DIR) + "/popit", "--headless", "--script", "-", "--data-dir",
                       (dir.path() / "data").string(), "--config", config.string()},
                      {.keepInputOpen = true, .captureOutput = true, .joinErrors = joinErrors});
  }
  // The lines of one answer, up to the empty line that ends it.
  std::vector<std::string> ask(const std::string& command) {
    std::vector<std::string> lines;
    if (!game.write(command + "\n")) {
      ADD_FAILURE() << "the game took no more commands at \"" << command << "\"";
      return lines;
    }
    for (;;) {
      auto l = game.readLine(std::chrono::seconds(30));
      if (!l) {
        ADD_FAILURE() << "no end of answer to \"" << command << "\"";
        return lines;
      }
      if (l->empty()) return lines;
      lines.push_back(*l);
    }
  }
};

}  // namespace testing_support
