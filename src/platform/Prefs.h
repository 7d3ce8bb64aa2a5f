#pragma once
// The persistent preference store: 32-bit integers and texts by key.
// Absent keys read as 0 and "". Every write is durable when it returns.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class PreferenceStore {
 public:
  using Value = std::variant<int32_t, std::string>;
  virtual ~PreferenceStore() = default;

  // A key holding a value of the other type reads as the default.
  virtual int32_t getInt(const std::string& key, int32_t fallback = 0) = 0;
  virtual std::string getString(const std::string& key, const std::string& fallback = "") = 0;
  virtual void setInt(const std::string& key, int32_t value) = 0;
  virtual void setString(const std::string& key, const std::string& value) = 0;
  virtual bool hasKey(const std::string& key) = 0;
  virtual void deleteKey(const std::string& key) = 0;
  virtual void deleteAll() = 0;
  virtual std::map<std::string, Value> all() = 0;

  // Writes between begin and commit are stored together or not at all.
  // Groups nest; only the outermost commit writes.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

// Groups the writes of its lifetime; rolls back unless committed.
class PrefsTransaction {
 public:
  explicit PrefsTransaction(PreferenceStore& s) : store_(s) { store_.begin(); }
  ~PrefsTransaction() {
    if (!done_) store_.rollback();
  }
  void commit() {
    store_.commit();
    done_ = true;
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
  void setInt(const std::string& key, int32_t value) override { put(key, value); }
  void setString(const std::string& key, const std::string& value) override { put(key, value); }
  bool hasKey(const std::string& key) override { return view().count(key) > 0; }
  void deleteKey(const std::string& key) override;
  void deleteAll() override;
  std::map<std::string, Value> all() override { return view(); }
  void begin() override;
  void commit() override;
  void rollback() override;

 private:
  void put(const std::string& key, Value v);
  std::map<std::string, Value>& view() { return depth_ > 0 ? pending_ : values_; }
  std::map<std::string, Value> values_, pending_;
  int depth_ = 0;
};

// The SQLite store: one file, one row per key with its type.
// A file that cannot be opened or read is moved aside (kept) and replaced
// by a fresh store, with one log line saying so.
std::unique_ptr<PreferenceStore> openSqlitePrefs(const std::filesystem::path& file);

}  // namespace engine
