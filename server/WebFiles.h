#pragma once
// The built web game, served from one folder by popit-services --web DIR:
// each file with its content type, gzipped once when the client takes it,
// and with the cross-origin isolation headers its threads need.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "HttpServer.h"

namespace services {

class WebFiles {
 public:
  // Throws std::runtime_error when `root` is no folder. A thread reads and
  // compresses the folder's files ahead, so no visitor waits for that.
  explicit WebFiles(const std::filesystem::path& root);
  ~WebFiles();
  WebFiles(const WebFiles&) = delete;
  WebFiles& operator=(const WebFiles&) = delete;
  void handle(const HttpRequest& req, HttpResponse& res);

  // Served as /popit.toml when the folder has no such file: the page reads
  // its settings (the leaderboard's codes) from there at start.
  void offerSettings(std::string toml);
  // Whether an If-None-Match header's value ("*" or a list of tags, weak
  // ones too) names `tag`, so the answer is 304.
  static bool noneMatchHits(const std::string& header, const std::string& tag);

  // The type of a file by its name's ending; application/octet-stream when unknown.
  static std::string contentType(const std::string& file);

 private:
  struct Entry;
  std::shared_ptr<Entry> load(const std::filesystem::path& file, std::string& error);
  static void compress(Entry& entry);
  void warm();

  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Entry>> cache_;
  size_t cachedBytes_ = 0;
  std::shared_ptr<const std::string> settings_;
  std::atomic<bool> stopping_{false};
  std::thread warmer_;
};

}  // namespace services
