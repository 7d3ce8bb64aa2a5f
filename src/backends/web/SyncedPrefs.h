#pragma once
// The preference store in the browser: the same SQLite store, on a folder
// that IndexedDB keeps (IDBFS). The browser sees the files only when they
// are written through, so every write outside a group and every outermost
// commit is written through at once (and the page writes again when it is
// hidden), so that a closed tab loses nothing that was stored.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/store/Prefs.h"

namespace backends::web {

class SyncedPrefs : public engine::PreferenceStore {
 public:
  SyncedPrefs(std::unique_ptr<engine::PreferenceStore> store, std::function<void()> sync)
      : store_(std::move(store)), sync_(std::move(sync)) {}

  int32_t getInt(const std::string& key, int32_t fallback = 0) override { return store_->getInt(key, fallback); }
  std::string getString(const std::string& key, const std::string& fallback = "") override {
    return store_->getString(key, fallback);
  }
  bool setInt(const std::string& key, int32_t value) override { return stored(store_->setInt(key, value)); }
  bool setString(const std::string& key, const std::string& value) override {
    return stored(store_->setString(key, value));
  }
  bool hasKey(const std::string& key) override { return store_->hasKey(key); }
  bool deleteKey(const std::string& key) override { return stored(store_->deleteKey(key)); }
  bool deleteAll() override { return stored(store_->deleteAll()); }
  std::map<std::string, Value> all() override { return store_->all(); }
  void begin() override {
    ++depth_;
    store_->begin();
  }
  bool commit() override {
    if (depth_ > 0) --depth_;
    return stored(store_->commit());
  }
  // The store's own notice, or why the browser keeps nothing (setNotice).
  std::string notice() const override {
    std::string own = store_->notice();
    return own.empty() ? notice_ : own;
  }
  void setNotice(std::string line) { notice_ = std::move(line); }
  void rollback() override {
    if (depth_ > 0) --depth_;
    store_->rollback();
  }

 private:
  bool stored(bool ok) {
    if (ok && depth_ == 0) sync_();
    return ok;
  }
  std::unique_ptr<engine::PreferenceStore> store_;
  std::function<void()> sync_;
  int depth_ = 0;
  std::string notice_;
};

}  // namespace backends::web
