#pragma once
// A real PostgreSQL for the tests: initdb and postgres in a fresh folder,
// on a unix socket in that folder only (no network port), run as an
// unprivileged user when the tests run as root. One per test program
// (PostgresServer::shared()), with a fresh database per test.
//
//   auto& pg = PostgresServer::shared();
//   if (!pg.ready()) GTEST_SKIP() << pg.why();
//   std::string address = pg.newDatabase();  // "postgresql:///db3?host=...&port=...&user=popit"
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/desktop/Process.h"
#include "support/TempDir.h"

namespace testing_support {

class PostgresServer {
 public:
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

  // The program's one server, started on first use and stopped at its end.
  static PostgresServer& shared() {
    static PostgresServer server;
    return server;
  }

  PostgresServer() {
    if (!std::filesystem::exists(std::string(kBin) + "/postgres") ||
        !std::filesystem::exists(std::string(kBin) + "/initdb")) {
      why_ = "PostgreSQL 15 is not installed (scripts/setup.sh installs postgresql)";
      return;
    }
    if (::geteuid() == 0) {
      // PostgreSQL refuses to run as root: it runs as nobody, in a folder of its own.
      passwd* pw = ::getpwnam("nobody");
      if (!pw) {
        why_ = "running as root with no user \"nobody\" to run PostgreSQL as";
        return;
      }
      uid_ = static_cast<int>(pw->pw_uid);
      gid_ = static_cast<int>(pw->pw_gid);
      if (::chown(dir_.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        why_ = "cannot give the PostgreSQL folder to nobody";
        return;
      }
    }
    std::string out;
    if (run(asOwner(
                {bin("initdb"), "-D", data(), "-U", "popit", "--auth=trust", "--no-sync", "-E", "UTF8", "--locale=C"}),
            out, std::chrono::seconds(60)) != 0) {
      why_ = "initdb failed: " + out;
      return;
    }
    if (!start()) return;
    ready_ = true;
  }

  ~PostgresServer() { stop(); }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool ready() const { return ready_; }
  // Why it is not ready.
  const std::string& why() const { return why_; }
  // The socket's folder and the port that names it.
  std::string socketDir() const { return dir_.path().string(); }
  int port() const { return port_; }

  // The address of a database of that name.
  std::string address(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + socketDir() + "&port=" + std::to_string(port_) + "&user=popit";
  }
  // Makes a new empty database and gives its address ("" when it could not).
  std::string newDatabase() {
    std::string name = "db" + std::to_string(++databases_);
    std::string out;
    if (run({bin("createdb"), "-h", socketDir(), "-p", std::to_string(port_), "-U", "popit", name}, out,
            std::chrono::seconds(30)) != 0) {
      why_ = "createdb failed: " + out;
      return "";
    }
    return address(name);
  }
  // Runs one SQL text on a database with psql; its exit code, the output in `out`.
  int sql(const std::string& database, const std::string& text, std::string& out) {
    return run({bin("psql"), "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", socketDir(), "-p", std::to_string(port_),
                "-U", "popit", "-d", database, "-c", text},
               out, std::chrono::seconds(30));
  }

  // Stops the server (fast: clients are cut off) and starts it again on
  // the same folder: for tests of a database that goes away.
  bool stop() {
    if (!running_) return true;
    std::string out;
    running_ =
        run(asOwner({bin("pg_ctl"), "-D", data(), "-m", "fast", "-w", "stop"}), out, std::chrono::seconds(30)) != 0;
    return !running_;
  }
  bool start() {
    std::string out;
    std::string options = "-k " + socketDir() + " -p " + std::to_string(port_) +
                          " -c listen_addresses= -c fsync=off -c full_page_writes=off -c synchronous_commit=off";
    if (run(asOwner({bin("pg_ctl"), "-D", data(), "-l", (dir_.path() / "log").string(), "-o", options, "-w", "start"}),
            out, std::chrono::seconds(60)) != 0) {
      why_ = "postgres did not start: " + out;
      return false;
    }
    running_ = true;
    return true;
  }

 private:
  static std::string bin(const char* name) { return std::string(kBin) + "/" + name; }
  std::string data() const { return (dir_.path() / "data").string(); }

  std::vector<std::string> asOwner(std::vector<std::string> argv) const {
    if (uid_ < 0) return argv;
    std::vector<std::string> out = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                                    "--clear-groups", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
  }

  static int run(const std::vector<std::string>& argv, std::string& out, std::chrono::milliseconds timeout) {
    backends::desktop::Process p;
    if (!p.start(argv, {.captureOutput = true, .joinErrors = true})) {
      out = "cannot start " + argv[0];
      return -1;
    }
    auto code = p.wait(timeout);
    out = p.output();
    if (!code) {
      p.stop();
      out += " (timed out)";
      return -1;
    }
    return *code;
  }

  TempDir dir_;
  int uid_ = -1, gid_ = -1;
  int port_ = 5432;  // names the socket file only
  bool ready_ = false;
  bool running_ = false;
  std::string why_;
  int databases_ = 0;
};

}  // namespace testing_support
