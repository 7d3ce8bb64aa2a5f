/*
 * Keeps preferences in memory with grouped writes: inside a group, reads and writes both use a
 * pending copy, which the outermost commit moves over the stored values.
 */
#include "platform/Prefs.h"

namespace engine {

int32_t MemoryPrefs::getInt(const std::string& key, int32_t fallback) {
  auto& v = view();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (auto p = std::get_if<int32_t>(&it->second)) return *p;
  return fallback;
}

std::string MemoryPrefs::getString(const std::string& key, const std::string& fallback) {
  auto& v = view();
  auto it = v.find(key);
  if (it == v.end()) return fallback;
  if (auto p = std::get_if<std::string>(&it->second)) return *p;
  return fallback;
}

void MemoryPrefs::put(const std::string& key, Value v) { view()[key] = std::move(v); }
void MemoryPrefs::deleteKey(const std::string& key) { view().erase(key); }
void MemoryPrefs::deleteAll() { view().clear(); }

void MemoryPrefs::begin() {
  // An inner begin only raises the depth; copying again would lose the group's earlier writes.
  if (depth_++ == 0) pending_ = values_;
}
void MemoryPrefs::commit() {
  if (depth_ > 0 && --depth_ == 0) values_ = std::move(pending_);
}
void MemoryPrefs::rollback() {
  if (depth_ > 0) {
    // Drops the whole group at any depth; enclosing commits then find depth 0 and do nothing.
    depth_ = 0;
    pending_.clear();
  }
}

}  // namespace engine
