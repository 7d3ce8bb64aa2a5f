// The player's side of a damaged store: the toys still readable come back
// in the gallery, and a line says what happened once the cover is gone.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "support/RealGame.h"
#include "support/SavedToys.h"
#include "support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kToys = 40;

// A torn write over the schema: SQLite can read none of the rows after it.
void tearTheSchema(const fs::path& file) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 4096u);
  for (size_t i = 100; i < 164; ++i) bytes[i] = static_cast<char>(0xA5);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(DamagedStore, TheToysComeBackAndThePlayerIsToldOnce) {
  testing_support::TempDir dir;
  const fs::path file = prefsFile(dir.path());
  ASSERT_TRUE(testing_support::saveToys(file, kToys));
  tearTheSchema(file);

  testing_support::RealGame g([&](Engine& e) { e.setPrefs(openSqlitePrefs(file)); });
  g.frames(40);
  EXPECT_EQ(g.engine.find("Canvas/Toast"), nullptr) << "told while the cover hides it";
  g.toMenu();
  g.frames(2);
  Object* toast = g.engine.find("Canvas/Toast");
  ASSERT_NE(toast, nullptr);
  const std::string said = toast->child(0)->get<Text>()->text;
  EXPECT_NE(said.find("damaged"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), std::string::npos) << said;

  g.tap("Canvas/Menu/MyToys");
  g.frames(2);
  EXPECT_EQ(g.at("Canvas/Menu/Gallery/Scroll/Content").children().size(), size_t(kToys));

  // Told once: the toast goes and does not come back.
  g.frames(6 * 60 + 10);
  EXPECT_EQ(g.engine.find("Canvas/Toast"), nullptr);
}

TEST(DamagedStore, AHealthyStoreSaysNothing) {
  testing_support::TempDir dir;
  const fs::path file = prefsFile(dir.path());
  ASSERT_TRUE(testing_support::saveToys(file, kToys));
  testing_support::RealGame g([&](Engine& e) { e.setPrefs(openSqlitePrefs(file)); });
  g.toMenu();
  g.frames(2);
  EXPECT_EQ(g.engine.find("Canvas/Toast"), nullptr);
}
