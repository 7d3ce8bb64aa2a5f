/*
 * Holds preferences in a map and undoes groups of writes with whole-map snapshots. begin pushes a
 * copy, and commit or rollback pops the newest, so groups nest as a stack.
 */
#include "engine/store/Prefs.h"

namespace engine {

int32_t MemoryPrefs::getInt(const std::string& key, int32_t fallback) {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto p = std::get_if<int32_t>(&it->second)) return *p;
  return fallback;
}

std::string MemoryPrefs::getString(const std::string& key, const std::string& fallback) {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto p = std::get_if<std::string>(&it->second)) return *p;
  return fallback;
}

bool MemoryPrefs::put(const std::string& key, Value v) {
  values_[key] = std::move(v);
  return true;
}

bool MemoryPrefs::deleteKey(const std::string& key) {
  values_.erase(key);
  return true;
}

bool MemoryPrefs::deleteAll() {
  values_.clear();
  return true;
}

void MemoryPrefs::begin() { saved_.push_back(values_); }

bool MemoryPrefs::commit() {
  if (saved_.empty()) return false;
  // The writes already stand in values_, so only the snapshot goes; an outer group's older
  // snapshot can still undo them.
  saved_.pop_back();
  return true;
}

void MemoryPrefs::rollback() {
  if (saved_.empty()) return;
  values_ = std::move(saved_.back());
  saved_.pop_back();
}

}  // namespace engine
