// The log's echo on standard error: every line kept for the tests and the
// script's `log`, printed with its level from the level the program chose
// (debug lines only in developers' builds, warnings and errors with --quiet).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

// What `write` printed on standard error, caught in a file.
template <typename F>
std::string stderrOf(F write) {
  testing_support::TempDir dir;
  auto file = dir.path() / "stderr";
  std::fflush(stderr);
  int saved = dup(2);
  FILE* to = std::fopen(file.c_str(), "w");
  dup2(fileno(to), 2);
  write();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(to);
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogLevels, TheEchoPrintsEachLineWithItsLevelFromTheChosenOne) {
  using engine::LogLevel;
  struct Case {
    LogLevel from;
    const char* printed;
  } cases[] = {
      {LogLevel::Debug, "debug: a\ninfo: b\nwarning: c\nerror: d\n"},
      {LogLevel::Info, "info: b\nwarning: c\nerror: d\n"},  // a shipped build
      {LogLevel::Warning, "warning: c\nerror: d\n"},        // --quiet
  };
  for (auto& c : cases) {
    engine::Log log;
    log.setEcho(true);
    log.setEchoFrom(c.from);
    std::string out = stderrOf([&] {
      log.write("a");
      log.write("b", LogLevel::Info);
      log.write("c", LogLevel::Warning);
      log.write("d", LogLevel::Error);
    });
    EXPECT_EQ(out, c.printed);
    EXPECT_EQ(log.lines().size(), 4u);  // every line is kept, printed or not
  }
  engine::Log silent;  // no echo (a script's run): nothing printed
  EXPECT_EQ(stderrOf([&] { silent.write("e", LogLevel::Error); }), "");
}

// With no engine (popit-services), lines go to standard error under the program's name.
TEST(LogLevels, WithNoEngineTheProgramsNameComesFirst) {
  std::string out = stderrOf([] {
    engine::setStderrLog("popit-services", engine::LogLevel::Info);
    engine::debugLog("hidden");
    engine::writeLog(engine::LogLevel::Warning, "no flag picture");
    engine::setStderrLog("popit-services", engine::LogLevel::Error);  // --quiet
    engine::writeLog(engine::LogLevel::Warning, "hidden too");
    engine::writeLog(engine::LogLevel::Error, "cannot listen");
    engine::setStderrLog("", engine::LogLevel::Debug);
  });
  EXPECT_EQ(out, "popit-services: warning: no flag picture\npopit-services: error: cannot listen\n");
}

}  // namespace
