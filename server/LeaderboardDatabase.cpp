#include "LeaderboardDatabase.h"

#include <limits>
#include <map>

namespace services {

void LeaderboardDatabase::migrate(const std::function<std::optional<std::string>(const std::string&)>& canonical) {
  beginMigration();
  try {
    int version = schemaVersion();
    if (version > kSchemaVersion)
      throw DatabaseError("the leaderboard's schema is version " + std::to_string(version) +
                          ", newer than this program knows (" + std::to_string(kSchemaVersion) + ")");
    for (int step = version + 1; step <= kSchemaVersion; ++step) {
      for (auto& sql : schemaStep(step)) execute(sql);
      if (step == 3) {
        // One row per country: spellings that differ in case, normalisation
        // or spaces join their country's row (their pops add up), and names
        // that are no country leave the list for a table of their own.
        std::map<std::string, int64_t> joining;
        for (auto& row : all()) {
          auto known = canonical(row.name);
          if (known && *known == row.name) continue;
          deleteRow(row.name);
          if (known)
            joining[*known] += row.score;
          else
            setAside(row.name, row.score);
        }
        std::vector<ScoreChange> changes;
        for (auto& [name, sum] : joining) changes.push_back({name, false, 0, sum});
        if (!changes.empty()) apply(changes);
      }
      stepDone(step);
    }
    if (version != kSchemaVersion) setSchemaVersion(kSchemaVersion);
    commit();
  } catch (...) {
    rollback();
    throw;
  }
}

std::unique_ptr<LeaderboardDatabase> openLeaderboardDatabase(const std::string& setting,
                                                             const std::filesystem::path& dataDir) {
  if (setting.empty()) return openSqliteLeaderboard(dataDir / "leaderboard.sqlite");
  if (setting.rfind("postgresql:", 0) == 0 || setting.rfind("postgres:", 0) == 0)
    return openPostgresLeaderboard(setting);
  throw DatabaseError("[leaderboard] database must be empty (the SQLite file) or a postgresql:// address");
}

}  // namespace services
