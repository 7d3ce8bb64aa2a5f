#pragma once
// What can still be read of a damaged preference file. SQLite stops a scan
// at the first bad page; a torn page must not cost the player every toy
// stored after it, so the rows are gathered three ways: a scan from the
// first key, a scan back from the last, and a read of every leaf page of
// the file on its own (the pages of the free list left out, so that deleted
// keys do not come back). What the scans read wins over the raw pages: the
// scans see the write-ahead log, the pages do not.
#include <filesystem>
#include <map>
#include <string>

#include "engine/store/Prefs.h"

namespace engine {

struct SalvagedPrefs {
  std::map<std::string, PreferenceStore::Value> rows;
  int fromScans = 0;  // how many came through SQLite
  int fromPages = 0;  // how many only the raw pages held
};

// Reads `file` (and its log) without writing to either.
SalvagedPrefs salvagePrefs(const std::filesystem::path& file);

}  // namespace engine
