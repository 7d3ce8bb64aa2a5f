#pragma once
// A store file holding `count` toys saved in one group, as the designer
// saves them: shapes 0, 1 and 2 in turn, named "Toy 0", "Toy 1"...
#include <filesystem>
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"

namespace testing_support {

// Whether the group was stored.
[[nodiscard]] inline bool saveToys(const std::filesystem::path& file, int count) {
  engine::Runtime e;
  e.setPrefs(engine::openSqlitePrefs(file));
  engine::PrefsTransaction group(e.prefs());
  for (int i = 0; i < count; ++i) {
    game::DataBase::SavePopModel(i % 3);
    game::DataBase::SavePopName("Toy " + std::to_string(i));
    game::DataBase::PopIncrement();
  }
  return group.commit();
}

}  // namespace testing_support
