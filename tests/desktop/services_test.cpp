/*
 * Runs the desktop helpers against real child processes, and the share intents and toasts against
 * a Runtime. The dialog tests write a small shell script, give its path to a DialogPicker and
 * compare what the script prints and its exit code with the answer the picker hands back. The
 * process tests drive common programs such as cat and sh to pin down how input, output, exit codes
 * and stopping behave. Failures are checked as results or log lines, since a helper that goes
 * wrong must not take the game down.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "backends/desktop/DesktopServices.h"
#include "backends/desktop/Process.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/IntentBridge.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "support/DialogPick.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A stand-in for the dialog program: a script that answers as the test says.
struct FakeDialog {
  fs::path dir;
  fs::path program;
  explicit FakeDialog(const std::string& body) {
    // The process id keeps test programs running side by side apart, and the counter keeps dialogs
    // within one program apart: process 4321 makes "popit-dialog-4321-0", then
    // "popit-dialog-4321-1".
    dir =
        fs::temp_directory_path() / ("popit-dialog-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::create_directories(dir);
    program = dir / "dialog";
    // The stream is a temporary, so the script is written and closed when this statement ends. A
    // file still open for writing could not be executed.
    std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  ~FakeDialog() { fs::remove_all(dir); }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

// The outer optional is empty when no answer came at all; the inner one is empty when the answer
// was that nothing was picked.
std::optional<std::optional<std::string>> pickWith(const std::string& program, bool audio) {
  backends::desktop::DialogPicker picker(program, "");
  return testing_support::pickAndWait(picker, audio);
}

}  // namespace

TEST(DialogPicker, AnswersWithThePathOrNothing) {
  Runtime engine;
  struct Case {
    const char* body;
    std::optional<std::string> expect;
  } cases[] = {
      {"echo \"/pictures/my cat's \\\"best\\\" photo.png\"", std::string("/pictures/my cat's \"best\" photo.png")},
      {"exit 1", std::nullopt},                // cancelled
      {"echo partial; exit 5", std::nullopt},  // the dialog failed
  };
  for (auto& c : cases) {
    FakeDialog dialog(c.body);
    auto got = pickWith(dialog.program.string(), false);
    ASSERT_TRUE(got.has_value()) << c.body;
    EXPECT_EQ(*got, c.expect) << c.body;
  }
  // Exit code 5 is reported as a failure, and the "partial" it printed before is not taken for a
  // path.
  EXPECT_TRUE(engine.log().contains("File picker: the file dialog failed (exit code 5)"));
}

TEST(DialogPicker, TitleAndFiltersReachTheDialogAsArgumentsNotThroughAShell) {
  Runtime engine;
  // The dialog echoes its arguments one a line; a shell would have split or expanded them.
  FakeDialog dialog("for a in \"$@\"; do echo \"$a\"; done | grep -- --title | sed 's/--title=//'");
  backends::desktop::DialogPicker picker(dialog.program.string(), "");
  auto cmd = picker.commandFor("Select Sound", true);
  // The fourth argument carries the file patterns, which the next test looks at in full.
  EXPECT_NE(cmd[3].find("*.mp3"), std::string::npos);
  auto got = pickWith(dialog.program.string(), true);
  ASSERT_TRUE(got && *got);
  // The script keeps only the title's argument and cuts off "--title=". Had the title been split
  // at its space, grep would have kept just the "Select" part.
  EXPECT_EQ(**got, "Select Sound");
}

// The dialog offers only what the decoders read, in either case.
TEST(DialogPicker, TheFiltersOfferOnlyWhatDecodes) {
  backends::desktop::DialogPicker picker("zenity", "");
  struct Case {
    bool audio;
    std::vector<std::string> offered, left_out;
  } cases[] = {
      {true,
       {"*.wav", "*.WAV", "*.flac", "*.ogg", "*.oga", "*.opus", "*.OPUS", "*.mp3", "*.MP3", "*.aiff"},
       {"*.m4a", "*.aac", "*.wma", "*.raw"}},
      {false,
       {"*.jpg", "*.JPG", "*.jpeg", "*.png", "*.PNG", "*.gif", "*.bmp", "*.tga", "*.ppm"},
       {"*.webp", "*.heic", "*.tiff"}},
  };
  for (auto& c : cases) {
    auto cmd = picker.commandFor("Pick", c.audio);
    // Checked first because the filter is read from cmd[3]. commandFor only builds the arguments,
    // so no dialog program is run here.
    ASSERT_GE(cmd.size(), 4u);
    // Patterns are searched with a space on both sides so that only whole ones match: a bare
    // "*.aif" would be found inside "*.aiff". The added space lets the last pattern match too.
    std::string filter = cmd[3] + " ";
    for (auto& e : c.offered) EXPECT_NE(filter.find(" " + e + " "), std::string::npos) << e << " in " << filter;
    for (auto& e : c.left_out) EXPECT_EQ(filter.find(" " + e + " "), std::string::npos) << e << " in " << filter;
  }
}

TEST(DialogPicker, MissingProgramLogsOneLineAndAnswersNothing) {
  Runtime engine;
  backends::desktop::DialogPicker picker("popit-no-such-dialog-program", "");
  bool called = false;
  picker.pickImage([&](std::optional<std::string>) { called = true; }, "Select Image", "image/*");
  // Gives the picker its chance to deliver an answer; with no program started, the callback must
  // still not run.
  picker.poll();
  EXPECT_FALSE(called);
  auto lines = engine.log().takeNew();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("is not installed"), std::string::npos);
  EXPECT_EQ(picker.checkReadPermission(), MediaPicker::Permission::Granted);
}

TEST(IntentBridge, ShareIntentThroughAChooserIsRecordedInOrder) {
  Runtime engine;
  IntentBridge bridge;
  auto cls = bridge.findClass("android.content.Intent");
  ASSERT_TRUE(cls);
  auto intent = cls->newObject();
  intent->call("setAction", {cls->getStatic("ACTION_SEND")});
  intent->call("setType", {std::string("text/plain")});
  intent->call("putExtra", {cls->getStatic("EXTRA_SUBJECT"), std::string("Pop it")});
  intent->call("putExtra", {cls->getStatic("EXTRA_TEXT"), std::string("line1\nline2")});
  auto activity = bridge.currentActivity();
  // The chooser wraps the share intent, so what gets started is the chooser with its title, and
  // the action, type and extras are found on its target.
  auto chooser = cls->callStatic("createChooser", {intent, std::string("Share Via")});
  activity->call("startActivity", {chooser});
  ASSERT_EQ(bridge.started.size(), 1u);
  const Intent& sent = bridge.started[0];
  EXPECT_EQ(sent.chooserTitle, "Share Via");
  ASSERT_TRUE(sent.target);
  EXPECT_EQ(sent.target->action, IntentBridge::kActionSend);
  EXPECT_EQ(sent.target->type, "text/plain");
  EXPECT_EQ(sent.target->extras.at(IntentBridge::kExtraSubject), "Pop it");
  EXPECT_EQ(sent.target->extras.at(IntentBridge::kExtraText), "line1\nline2");
  EXPECT_EQ(bridge.calls.front(), "findClass(android.content.Intent)");
  EXPECT_EQ(bridge.calls.back(), "Activity.startActivity(<android.content.Intent>)");
  // Looked up last because findClass calls are themselves recorded, and one made earlier could
  // displace the entry that calls.back() checks.
  EXPECT_FALSE(bridge.findClass("android.no.Such"));
}

TEST(Toast, ShowsOverTheCanvasAndGoesAway) {
  Runtime engine;
  engine.registerScene("T", [](Scene& s) {
    auto& c = s.addRoot("Canvas");
    c.add<RectTransform>();
    c.add<Canvas>();
  });
  engine.openScene("T");
  showToast(engine, "Copied to the clipboard: Pop it", 1.0f);
  ASSERT_NE(engine.find("Canvas/Toast"), nullptr);
  EXPECT_EQ(engine.find("Canvas/Toast/Text")->get<Text>()->text, "Copied to the clipboard: Pop it");
  engine.time().timeScale = 0;  // a paused game still clears it
  // 70 frames of 1/60 s make about 1.17 s, just past the toast's one second. With timeScale at 0
  // scaled time stands still, so the toast has to count unscaled time.
  for (int i = 0; i < 70; ++i) engine.frame(1.0f / 60);
  EXPECT_EQ(engine.find("Canvas/Toast"), nullptr);

  // A newer line takes the place of one still shown: never two on top of each other.
  showToast(engine, "first", 5.0f);
  engine.frame(1.0f / 60);
  showToast(engine, "second", 5.0f);
  engine.frame(1.0f / 60);
  // Counted over the children, since a find by path returns one object and would not show a second
  // toast beside it.
  int shown = 0;
  for (auto& child : engine.find("Canvas")->children()) shown += child->name == "Toast";
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(engine.find("Canvas/Toast/Text")->get<Text>()->text, "second");
}

TEST(Process, AHelperThatQuitsBeforeReadingDoesNotKillTheGame) {
  // Far more than a pipe holds, to a program that reads nothing and exits.
  std::string big(1 << 20, 'x');
  // The write meets a closed pipe, which by default raises SIGPIPE and ends the writing process.
  // Here it must come back as false, even though the program itself exits with 0.
  EXPECT_FALSE(backends::desktop::startDetached({"true"}, {.input = big}));
  EXPECT_TRUE(backends::desktop::startDetached({"cat"}, {.input = "short text"}));
}

TEST(Process, ArgumentsInputAndOutputPassAsTheyAre) {
  using backends::desktop::Process;
  struct Case {
    std::vector<std::string> argv;
    const char* input;  // nullptr: none
    bool joinErrors;
    std::string output;
    // The exit code, or -1 where a signal ended the program, as in the last case.
    int code;
  } cases[] = {
      // No shell: nothing is split, expanded or globbed.
      {{"printf", "%s|", "a b", "$HOME", "*", "'q'"}, nullptr, false, "a b|$HOME|*|'q'|", 0},
      {{"cat"}, "line one\nline two", false, "line one\nline two", 0},
      {{"sh", "-c", "echo out; echo err >&2; exit 3"}, nullptr, true, "out\nerr\n", 3},
      {{"sh", "-c", "kill -KILL $$"}, nullptr, false, "", -1},
  };
  for (auto& c : cases) {
    backends::desktop::ProcessOptions options{.captureOutput = true, .joinErrors = c.joinErrors};
    if (c.input) options.input = c.input;
    Process p;
    ASSERT_TRUE(p.start(c.argv, options)) << c.argv[0];
    // Waiting comes before output() is compared, so the program has ended and all it wrote can be
    // expected there.
    EXPECT_EQ(p.wait(std::chrono::seconds(10)), c.code) << c.argv.back();
    EXPECT_EQ(p.output(), c.output) << c.argv.back();
    EXPECT_FALSE(p.running());
  }
  Process missing;
  // A program that cannot be found makes start() itself fail, so there is no child to wait for.
  EXPECT_FALSE(missing.start({"popit-no-such-program"}));
  EXPECT_FALSE(missing.running());
}

TEST(Process, ALineIsReadAsSoonAsItIsWrittenAndAStopEndsEvenAStubbornProgram) {
  backends::desktop::Process p;
  // Deaf to SIGTERM, so only the kill after the grace ends it.
  ASSERT_TRUE(p.start({"sh", "-c", "trap '' TERM; echo ready; exec sleep 30"}, {.captureOutput = true}));
  auto start = std::chrono::steady_clock::now();
  // The line arrives while the program goes on into its 30 second sleep. Having read it also
  // proves the trap is set, so the stop below really meets a program that ignores SIGTERM; exec
  // keeps both the process id and the ignored signal.
  EXPECT_EQ(p.readLine(std::chrono::seconds(10)), "ready");
  // A wait that runs out of time gives no code and leaves the program running.
  EXPECT_FALSE(p.wait(std::chrono::milliseconds(20)));
  EXPECT_TRUE(p.running());
  EXPECT_EQ(p.stop(std::chrono::milliseconds(100)), -1);
  EXPECT_FALSE(p.running());
  // Well under the sleep's 30 seconds, so it was the stop that ended the program and not the sleep
  // running out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(p.readLine(std::chrono::milliseconds(10)));
}

// A program driven line by line: each line written after reading the
// answer to the one before; the end of its input ends it.
TEST(Process, InputKeptOpenTakesEachLineAfterTheAnswerBefore) {
  backends::desktop::Process p;
  ASSERT_TRUE(p.start({"sh", "-c", "while read l; do echo \"got $l\"; done; echo bye"},
                      {.keepInputOpen = true, .captureOutput = true}));
  // The newline is needed: the shell's read does not finish a line without it, and the readLine
  // below would wait in vain.
  ASSERT_TRUE(p.write("one\n"));
  EXPECT_EQ(p.readLine(std::chrono::seconds(10)), "got one");
  // Nothing more comes until the next line is written.
  EXPECT_FALSE(p.readLine(std::chrono::milliseconds(50)));
  ASSERT_TRUE(p.write("two\n"));
  EXPECT_EQ(p.readLine(std::chrono::seconds(10)), "got two");
  // The end of input makes the shell's read fail, which leaves the loop and lets it print "bye".
  p.closeInput();
  EXPECT_EQ(p.readLine(std::chrono::seconds(10)), "bye");
  EXPECT_EQ(p.wait(std::chrono::seconds(10)), 0);
  // Ended, it takes nothing more, and writing does not raise SIGPIPE here.
  EXPECT_FALSE(p.write("three\n"));

  backends::desktop::Process gone;
  ASSERT_TRUE(gone.start({"true"}, {.keepInputOpen = true}));
  // Waited for first, so the reading end is surely closed when the write is tried; the write must
  // then fail instead of blocking on a full pipe.
  EXPECT_EQ(gone.wait(std::chrono::seconds(10)), 0);
  EXPECT_FALSE(gone.write(std::string(1 << 20, 'x'), std::chrono::milliseconds(200)));
}
