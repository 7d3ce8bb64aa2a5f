// The file picker through the desktop portal: a bus of the test's own (a
// real dbus-daemon) with a stand-in for the portal's FileChooser, which
// answers as each case says, since no desktop (and no portal's dialog) runs
// here. Where the portal fails, or none runs, zenity's dialog asks instead.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "backends/desktop/DesktopServices.h"
#include "backends/desktop/Process.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "support/DialogPick.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using backends::desktop::Process;
using backends::desktop::programExists;

namespace {

// A session bus of the test's own, that only this test's programs reach.
struct PrivateBus {
  // Declared before daemon, so the directory holding the bus's socket and config is removed only
  // after the daemon member is gone.
  testing_support::TempDir dir;
  Process daemon;
  std::string address;
  PrivateBus() {
    // The socket goes into the temporary directory, and the policy lets a connection own whatever
    // name it asks for; without that, FakePortal could not take the portal's name.
    auto config = dir.write("bus.conf",
                            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig><type>session</type><listen>unix:dir=" +
                                dir.path().string() +
                                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n");
    // With --nofork the bus stays the direct child that stop() ends, and --print-address=1 writes
    // its address to the captured standard output. If the start fails, address stays empty, which
    // the test checks before using the bus.
    if (!daemon.start({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"},
                      {.captureOutput = true}))
      return;
    if (auto line = daemon.readLine(std::chrono::seconds(10))) address = *line;
  }
  ~PrivateBus() { daemon.stop(); }
};

// The portal's FileChooser as the desktop runs it: OpenFile answers with the
// request's path, then the request's Response signal brings the choice.
struct FakePortal {
  // The answer (response, uri, fails) is set before the thread starts and only read after that, so
  // it needs no lock. What OpenFile brought in is written on the bus thread and read by the test,
  // so both sides take the mutex for it.
  guint32 response = 0;
  std::string uri;
  bool fails = false;
  std::mutex mutex;
  std::string title, options;  // of the last OpenFile
  int asked = 0;

  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GDBusConnection* bus = nullptr;
  std::thread thread;

  FakePortal(const std::string& address, guint32 response_, std::string uri_, bool fails_)
      : response(response_), uri(std::move(uri_)), fails(fails_) {
    // The constructor waits on this promise until the thread has connected and served, so a picker
    // made afterwards finds the portal already on the bus, and address outlives its use in the
    // thread.
    std::promise<bool> ready;
    thread = std::thread([&] {
      // GDBus delivers an object's calls to the context that is the thread's default when the
      // object is registered. This must therefore come before serve(), or onCall would not run in
      // this loop.
      g_main_context_push_thread_default(context);
      bus = g_dbus_connection_new_for_address_sync(address.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, nullptr);
      bool ok = bus && serve();
      ready.set_value(ok);
      if (ok) g_main_loop_run(loop);
      g_main_context_pop_thread_default(context);
    });
    started = ready.get_future().get();
  }
  ~FakePortal() {
    // The quit is queued in the loop's own context, not called from here: the constructor can
    // return before g_main_loop_run has begun, and a quit made that early would be lost. Returning
    // FALSE runs the callback once.
    g_main_context_invoke(
        context,
        [](gpointer l) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return FALSE;
        },
        loop);
    // Joined before the connection is closed, so no onCall is still using it. Where serving
    // failed, the loop never ran and the thread has ended by itself.
    thread.join();
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }
  bool started = false;

  // The object is registered before the name is requested, so whoever sees the name on the bus
  // also finds the FileChooser behind it. A null owned means the request brought an error or no
  // reply within five seconds.
  bool serve() {
    static const char* xml =
        "<node><interface name='org.freedesktop.portal.FileChooser'><method name='OpenFile'>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
        "<arg type='o' direction='out'/></method></interface></node>";
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
    guint id = g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                                 this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* owned =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    return id != 0 && owned;
  }

  // Runs on the bus thread. It records the request first, so a failing case is counted too, then
  // sends either an error alone or the request path followed by the Response signal.
  static void onCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*,
                     GVariant* parameters, GDBusMethodInvocation* call, gpointer self) {
    auto* p = static_cast<FakePortal*>(self);
    const gchar *parent = nullptr, *title = nullptr, *token = "t";
    GVariant* options = nullptr;
    // The &s strings point into parameters and are not freed, while @a{sv} hands over a reference
    // that is released below, after token, which points into options, has been copied into path.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    g_variant_lookup(options, "handle_token", "&s", &token);
    // A request's path carries the caller's unique name without its colon and with dots turned
    // into underscores: ":1.42" with token "t" gives ".../request/1_42/t".
    std::string caller = sender, name = caller.substr(1);
    for (char& c : name)
      if (c == '.') c = '_';
    std::string path = "/org/freedesktop/portal/desktop/request/" + name + "/" + token;
    {
      std::lock_guard lock(p->mutex);
      p->title = title;
      // Printed as text, in which strings stand in single quotes; the test's searches for '*.png'
      // and the like include those quotes.
      gchar* printed = g_variant_print(options, FALSE);
      p->options = printed;
      g_free(printed);
      ++p->asked;
    }
    g_variant_unref(options);
    if (p->fails) {
      g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.Failed", "no chooser here");
      return;
    }
    // The reply goes out before the signal on the same connection, so the caller learns the path
    // before the choice arrives.
    g_dbus_method_invocation_return_value(call, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    // With no uri the results stay an empty dictionary, as in the cancelled case, instead of
    // holding a list with an empty entry.
    if (!p->uri.empty()) {
      const gchar* uris[] = {p->uri.c_str(), nullptr};
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, 1));
    }
    g_dbus_connection_emit_signal(bus, caller.c_str(), path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", p->response, g_variant_builder_end(&results)), nullptr);
  }
};

// A stand-in for zenity: prints the path it is told to.
fs::path fakeDialog(testing_support::TempDir& dir, const std::string& answer) {
  // The answer stands in single quotes so the shell prints its spaces as they are; it must not
  // contain a single quote itself.
  auto program = dir.write("dialog", "#!/bin/sh\necho '" + answer + "'\n");
  fs::permissions(program, fs::perms::owner_all);
  return program;
}

TEST(PortalPicker, ThePortalChoosesAndZenityOnlyStandsInWhereItCannot) {
  if (!programExists("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is missing (scripts/setup.sh installs it)";
  struct Case {
    const char* name;
    bool portal;       // a portal owns its name on the bus
    bool fails;        // it answers OpenFile with an error
    guint32 response;  // 0 chosen, 1 cancelled, 2 ended otherwise
    std::string uri;
    // The path the picker should hand on, percent escapes decoded ("%20" to a space, "%27" to an
    // apostrophe), or nothing where no local file was chosen.
    std::optional<std::string> expect;
    bool zenityAsked;
  } cases[] = {
      {"chosen", true, false, 0, "file:///home/me/My%20Cat%27s.PNG", std::string("/home/me/My Cat's.PNG"), false},
      {"cancelled", true, false, 1, "", std::nullopt, false},
      {"ended otherwise", true, false, 2, "", std::nullopt, false},
      {"not a local file", true, false, 0, "https://example.org/cat.png", std::nullopt, false},
      {"portal fails", true, true, 0, "", std::string("/from/zenity.png"), true},
      {"no portal", false, false, 0, "", std::string("/from/zenity.png"), true},
  };
  for (auto& c : cases) {
    engine::Runtime engine;
    // A new bus for each case, so a portal name owned in one case cannot be seen in the next.
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon gave no address";
    std::unique_ptr<FakePortal> portal;
    if (c.portal) {
      portal = std::make_unique<FakePortal>(bus.address, c.response, c.uri, c.fails);
      ASSERT_TRUE(portal->started) << c.name;
    }
    testing_support::TempDir dir;
    backends::desktop::DialogPicker picker(fakeDialog(dir, "/from/zenity.png").string(), bus.address);
    auto got = testing_support::pickAndWait(picker, false);
    ASSERT_TRUE(got.has_value()) << c.name << ": no answer";
    EXPECT_EQ(*got, c.expect) << c.name;
    // Only a portal that is there and fails leaves this message; a bus without one goes to zenity
    // without it.
    EXPECT_EQ(engine.log().contains("did not answer"), c.portal && c.fails) << c.name;
    if (portal) {
      std::lock_guard lock(portal->mutex);
      EXPECT_EQ(portal->asked, 1) << c.name;
      EXPECT_EQ(portal->title, "Select Image") << c.name;
      // Only what the decoders read, in either case, and every file.
      for (const char* offered : {"'Pictures'", "'*.png'", "'*.PNG'", "'*.jpg'", "'All files'", "'*'"})
        EXPECT_NE(portal->options.find(offered), std::string::npos)
            << c.name << ": " << offered << " in " << portal->options;
      EXPECT_EQ(portal->options.find("'*.webp'"), std::string::npos) << portal->options;
    }
  }
}

}  // namespace
