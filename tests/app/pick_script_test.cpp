// A script picks a file the way a player does: `pick FILE` names the file,
// then the designer's button opens the game's picker, which answers with
// it. Played through `popit --headless --script -` in the real Game scene,
// from the menu to the saved toy.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/desktop/Process.h"
#include "support/HandMadePng.h"
#include "support/HandMadeWav.h"
#include "support/ScriptedGame.h"
#include "support/TempDir.h"

namespace {

const std::string kDesigner = "Canvas/CreatePopUI/";

// One whole Ogg page (the first and the last of its stream) whose checksum
// does not match its bytes, as after one bit changed on a disk.
std::string oggWithABadChecksum() {
  std::string page = "OggS";
  page += '\0';                  // version
  page += '\x06';                // first and last page
  page += std::string(8, '\0');  // granule position
  page += "\x01\x02\x03\x04";    // stream
  page += std::string(4, '\0');  // page number
  page += "\x12\x34\x56\x78";    // checksum
  page += '\x01';                // one segment
  page += '\x1e';                // of 30 bytes
  page += "\x01vorbis" + std::string(23, '\x11');
  return page;
}

struct Driven : testing_support::ScriptedGame {
  bool active(const std::string& path) {
    auto lines = ask("dump " + path);
    return lines.size() == 1 && nlohmann::json::parse(lines[0])["active"] == true;
  }
  // A button of the designer, and the turn of the toy that follows it.
  void step(const std::string& path) {
    ask("click " + path);
    ask("frame 50");
  }
  // The log's lines from now until one starts with `start`, or none after a few seconds of real time.
  std::string waitForLine(const std::string& start) {
    for (int i = 0; i < 300; ++i) {
      for (auto& l : ask("log"))
        if (l.rfind(start, 0) == 0) return l;
      ask("frame");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
};

}  // namespace

TEST(PickScript, AFileAScriptPicksGoesThroughTheDesignerIntoTheSavedToy) {
  struct Case {
    const char* name;
    std::string file, bytes;
    bool sound;
    std::string line;  // the line on the screen, "" when the file is taken
  } cases[] = {
      {"a sound", "pop.wav", testing_support::wavFile(2000), true, ""},
      {"a sound with a damaged page", "bad.ogg", oggWithABadChecksum(), true,
       "Cannot use that sound: \"bad.ogg\": Ogg file is damaged (a page's checksum is wrong)"},
      {"a photo", "my photo.png", testing_support::pngOf(64, 48, 8, 2), false, ""},
      {"a photo that is words", "words.png", "these are words, not pixels", false,
       "Cannot use that picture: \"words.png\": "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Driven d;
    ASSERT_TRUE(d.start());
    const std::string path = d.dir.write(c.file, c.bytes).string();
    // The file named, then the designer's button that opens the picker.
    auto pickThrough = [&](const std::string& button) {
      d.ask("pick " + path);
      d.ask("click " + kDesigner + button);
      if (!c.line.empty()) {
        EXPECT_NE(d.waitForLine(c.line), "") << "not refused";
      }
    };
    d.ask("frame 90");
    d.ask("click Canvas/LoadingArea/LoadingFinishButton");
    d.ask("frame 5");
    if (d.active("Canvas/WelcomePanel")) d.ask("click Canvas/WelcomePanel/Card/Close");
    d.ask("click Canvas/Menu/Create");
    d.ask("click " + kDesigner + "Shapes/List/Grid/Hexagon/Button");
    for (const char* next : {"Shapes/Next", "Paint/Body/Next", "Paint/FrontRings/Next", "Paint/BackRings/Next",
                             "Paint/FrontPops/Next", "Paint/BackPops/Next"}) {
      for (const char* guide : {"RingGuide", "PopGuide"}) {
        const std::string ok = std::string("Canvas/CreatePopUIOverlay/GuideUI/") + guide + "/Ok";
        if (d.active(ok)) d.ask("click " + ok);
      }
      d.step(kDesigner + next);
    }
    ASSERT_TRUE(d.active(kDesigner + "Backgrounds"));

    // A catalogue choice first; then the file the player picks.
    d.ask("click " + kDesigner + "Backgrounds/Page2/Button");
    if (!c.sound) pickThrough("Backgrounds/Photo");
    d.step(kDesigner + "Backgrounds/Next");
    d.ask("click " + kDesigner + "Sounds/Sound1");
    if (c.sound) pickThrough("Sounds/OwnSound");
    d.step(kDesigner + "Sounds/Next");
    d.ask("click " + kDesigner + "Name/NameField");
    d.ask("type " + kDesigner + "Name/NameField Picked");
    d.step(kDesigner + "Name/Next");
    ASSERT_TRUE(d.active(kDesigner + "Completed"));

    auto saved = nlohmann::json::parse(d.ask("prefs").at(0));
    EXPECT_EQ(saved["POP_NAME_0"], "Picked");
    const bool taken = c.line.empty();
    // A taken file replaces the catalogue choice (sound 1, background 2); a
    // refused one leaves it.
    const char* indexKey = c.sound ? "POP_MUSIC_0" : "POP_BG_0";
    const char* pathKey = c.sound ? "POP_AUDIO_FILE_PATH0" : "POP_BG_FILE_PATH0";
    EXPECT_EQ(saved[indexKey], taken ? -1 : c.sound ? 1 : 2);
    EXPECT_EQ(saved.contains(pathKey), taken);
    if (taken) {
      EXPECT_EQ(saved[pathKey], path);
    }
    d.game.closeInput();
    EXPECT_EQ(d.game.wait(std::chrono::seconds(30)), 0);
  }
}

TEST(PickScript, PickNeedsAFile) {
  Driven d;
  ASSERT_TRUE(d.start());
  ASSERT_TRUE(d.game.write("pick\n"));
  EXPECT_EQ(d.game.wait(std::chrono::seconds(30)), 1);
}
