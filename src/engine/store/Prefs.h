#pragma once
// The persistent preference store: 32-bit integers and texts by key.
// Absent keys read as 0 and "". Every write is durable when it returns; a
// write that could not be stored returns false (and the store logs why).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class PreferenceStore {
 public:
  using Value = std::variant<int32_t, std::string>;
  virtual ~PreferenceStore() = default;

  // A key holding a value of the other type reads as the default.
  virtual int32_t getInt(const std::string& key, int32_t fallback = 0) = 0;
  virtual std::string getString(const std::string& key, const std::string& fallback = "") = 0;
  virtual bool setInt(const std::string& key, int32_t value) = 0;
  virtual bool setString(const std::string& key, const std::string& value) = 0;
  virtual bool hasKey(const std::string& key) = 0;
  virtual bool deleteKey(const std::string& key) = 0;
  virtual bool deleteAll() = 0;
  virtual std::map<std::string, Value> all() = 0;

  // Writes between begin and commit are stored together or not at all.
  // Groups nest; only the outermost commit writes, and says whether the
  // group was stored. An inner rollback undoes that inner group's writes;
  // a write that fails inside a group fails the whole group. Inside a
  // group, a write's true means "kept for the commit".
  virtual void begin() = 0;
  virtual bool commit() = 0;
  virtual void rollback() = 0;

  // One line for the player when the store is not as it should be (damaged
  // and salvaged, read-only, kept in memory only); empty when all is well.
  virtual std::string notice() const { return {}; }
};

// Groups the writes of its lifetime; rolls back unless committed.
class PrefsTransaction {
 public:
  explicit PrefsTransaction(PreferenceStore& s) : store_(s) { store_.begin(); }
  ~PrefsTransaction() {
    if (!done_) store_.rollback();
  }
  bool commit() {
    done_ = true;
    return store_.commit();
  }
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;

 private:
  PreferenceStore& store_;
  bool done_ = false;
};

// A store kept in memory only, for runs that must not touch the disk.
class MemoryPrefs : public PreferenceStore {
 public:
  int32_t getInt(const std::string& key, int32_t fallback = 0) override;
  std::string getString(const std::string& key, const std::string& fallback = "") override;
  bool setInt(const std::string& key, int32_t value) override { return put(key, value); }
  bool setString(const std::string& key, const std::string& value) override { return put(key, value); }
  bool hasKey(const std::string& key) override { return values_.count(key) > 0; }
  bool deleteKey(const std::string& key) override;
  bool deleteAll() override;
  std::map<std::string, Value> all() override { return values_; }
  void begin() override;
  bool commit() override;
  void rollback() override;

 private:
  bool put(const std::string& key, Value v);
  std::map<std::string, Value> values_;
  // The values as they were when each open group began, innermost last.
  std::vector<std::map<std::string, Value>> saved_;
};

// The SQLite store: one file, one row per key with its type.
// A file that cannot be opened or read is moved aside (kept) and replaced
// by a fresh store, with one log line saying so. When no file can be made
// at all, the store keeps this run's values in memory, and its writes
// return false.
//
// `heldElsewhere`: another game runs on the same data folder and owns the
// file. It is then only read (every saved toy shows, every write is
// refused), never salvaged, moved or created, and the notice says why.
std::unique_ptr<PreferenceStore> openSqlitePrefs(const std::filesystem::path& file, bool heldElsewhere = false);

}  // namespace engine
