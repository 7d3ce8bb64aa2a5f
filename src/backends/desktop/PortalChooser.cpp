/*
 * Asks the desktop portal for a file over a D-Bus connection of its own and hands the result back
 * on the thread that calls poll(). open() first needs available(), which connects on its first
 * call, and then sends the request without waiting for it. GLib's callbacks do no more than stage
 * a result in State. poll() runs the private main context, takes the staged failure or answer, and
 * calls one of the two functions open() was given. One request can be outstanding at a time.
 */
#include "backends/desktop/PortalChooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace backends::desktop {

namespace {
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// Takes over the error: its message is copied before g_error_free() ends it, and a null error
// still gives a line for the log.
std::string takeError(GError* error) {
  std::string why = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return why;
}
}  // namespace

// The address of this object is the `self` of the GLib callbacks, so it must not move or go while
// a call or a subscription can still reach it.
struct PortalChooser::State {
  std::string address;
  // A context apart from the default one, so that no other main loop in the process runs these
  // callbacks at a moment of its own.
  GMainContext* context = nullptr;
  GDBusConnection* bus = nullptr;
  GCancellable* cancel = nullptr;
  // Empty until available() has asked; after that it holds the verdict for the object's whole
  // life.
  std::optional<bool> available;
  std::string busProblem;
  bool waiting = false;
  guint subscription = 0;
  std::string requestPath;
  int asked = 0;
  Done done;
  Unavailable unavailable;
  // Staged by the bus's callbacks, delivered by poll().
  std::optional<std::optional<std::string>> answer;
  std::optional<std::string> failure;

  void unsubscribe() {
    if (subscription) g_dbus_connection_signal_unsubscribe(bus, subscription);
    subscription = 0;
  }
  // The path is kept for onReply(), which compares it with the handle the portal really gave.
  void subscribe(const std::string& path) {
    unsubscribe();
    requestPath = path;
    // By path alone: the path holds this connection's name and a token of its own.
    subscription =
        g_dbus_connection_signal_subscribe(bus, nullptr, "org.freedesktop.portal.Request", "Response", path.c_str(),
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, this, nullptr);
  }

  static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                         gpointer self) {
    auto* s = static_cast<State*>(self);
    // A signal of another shape counts as a cancel. The assignment fills the outer optional with
    // an empty inner one, and that is what tells poll() an answer has come.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
      s->answer = std::optional<std::string>();
      return;
    }
    guint32 response = 0;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    std::optional<std::string> path;
    const gchar** uris = nullptr;
    // "^a&s" allocates the array but borrows its strings from `results`. So the array alone is
    // freed below, and `results` is released after the path has been made.
    if (response == 0 && g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
      if (gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr)) {
        path = file;
        g_free(file);
      }
    }
    g_free(uris);
    g_variant_unref(results);
    s->answer = path;  // 1 is a cancel, 2 a dialog that ended otherwise: no path either way
  }

  // The reply to OpenFile holds just the request's handle; the player's choice comes later through
  // onResponse().
  static void onReply(GObject* source, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
      if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(error);
        return;  // the chooser is gone: `self` with it
      }
      static_cast<State*>(self)->failure = takeError(error);
      return;
    }
    auto* s = static_cast<State*>(self);
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    // Portals before version 0.9 choose the path themselves.
    if (handle && s->requestPath != handle && !s->answer) s->subscribe(handle);
    // `handle` points into the reply, so the reply is released after the last use of it.
    g_variant_unref(reply);
  }
};

PortalChooser::PortalChooser(std::string busAddress) : state_(std::make_unique<State>()) {
  state_->address = std::move(busAddress);
}

// The order matters. The pending call is cancelled first, then the signal and the connection are
// closed, and last the context runs whatever is ready while State still exists, since members are
// destroyed after this body.
PortalChooser::~PortalChooser() {
  if (state_->cancel) {
    g_cancellable_cancel(state_->cancel);
    g_object_unref(state_->cancel);
  }
  if (state_->bus) {
    state_->unsubscribe();
    g_dbus_connection_close_sync(state_->bus, nullptr, nullptr);
    g_object_unref(state_->bus);
  }
  if (state_->context) {
    while (g_main_context_iteration(state_->context, FALSE)) {
    }
    g_main_context_unref(state_->context);
  }
}

// An empty variable counts as unset. With XDG_RUNTIME_DIR=/run/user/1000 and a socket there, the
// result is "unix:path=/run/user/1000/bus"; the error code keeps a missing file from throwing.
std::string PortalChooser::sessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code ec;
    auto bus = std::filesystem::path(runtime) / "bus";
    if (std::filesystem::is_socket(bus, ec)) return "unix:path=" + bus.string();
  }
  return "";
}

// The first call blocks while it connects and asks the bus up to two questions of at most 2000 ms
// each.
bool PortalChooser::available() {
  State& s = *state_;
  if (s.available) return *s.available;
  // Set before the early returns, so that a failed connection is remembered as a no and not tried
  // again.
  s.available = false;
  if (s.address.empty()) return false;
  GError* error = nullptr;
  s.bus = g_dbus_connection_new_for_address_sync(s.address.c_str(),
                                                 GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                 nullptr, nullptr, &error);
  if (!s.bus) {
    s.busProblem = takeError(error);
    return false;
  }
  g_dbus_connection_set_exit_on_close(s.bus, FALSE);
  s.context = g_main_context_new();
  s.cancel = g_cancellable_new();
  // Gives null when the call fails, which the callers treat as a no; a reply belongs to the
  // caller, who must unref it.
  auto ask = [&](const char* method, GVariant* args, const char* type) {
    return g_dbus_connection_call_sync(s.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       method, args, G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
                                       nullptr);
  };
  bool found = false;
  if (GVariant* owned = ask("NameHasOwner", g_variant_new("(s)", kPortal), "(b)")) {
    // GVariant writes a "b" as a gboolean, which is an int, so a C++ bool must not be passed here.
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    found = has;
    g_variant_unref(owned);
  }
  // A portal that is not running yet still counts when the bus can start it on demand.
  if (!found) {
    if (GVariant* names = ask("ListActivatableNames", nullptr, "(as)")) {
      GVariantIter* it = nullptr;
      const gchar* name = nullptr;
      g_variant_get(names, "(as)", &it);
      while (g_variant_iter_loop(it, "&s", &name))
        if (std::string(name) == kPortal) found = true;
      g_variant_iter_free(it);
      g_variant_unref(names);
    }
  }
  s.available = found;
  return found;
}

bool PortalChooser::waiting() const { return state_->waiting; }

// On false neither function is kept or called, and the caller has to go another way. On true,
// poll() must be called until one of them has run.
bool PortalChooser::open(const std::string& title, const std::string& label, const std::vector<std::string>& patterns,
                         Done done, Unavailable unavailable) {
  State& s = *state_;
  if (s.waiting || !available()) return false;
  const gchar* unique = g_dbus_connection_get_unique_name(s.bus);
  if (!unique) return false;
  // The request's path the portal will answer on: this connection's name
  // without the colon, dots as underscores, and a token of ours.
  std::string sender = unique + 1;
  // A unique name of ":1.42" gives "1_42" here. With process 900 and a first request, the path
  // then ends in "request/1_42/popit900_1".
  for (char& c : sender)
    if (c == '.') c = '_';
  std::string token = "popit" + std::to_string(getpid()) + "_" + std::to_string(++s.asked);

  GVariantBuilder filters;
  g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
  GVariantBuilder globs;
  g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
  for (const auto& p : patterns) g_variant_builder_add(&globs, "(us)", 0u, p.c_str());
  // Sunk into a reference of our own because the same value goes into both `filters` and
  // `current_filter`; it is released once the call has been made.
  GVariant* offered = g_variant_ref_sink(g_variant_new("(s@a(us))", label.c_str(), g_variant_builder_end(&globs)));
  g_variant_builder_add_value(&filters, offered);
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("a(us)"));
  g_variant_builder_add(&all, "(us)", 0u, "*");
  g_variant_builder_add(&filters, "(s@a(us))", "All files", g_variant_builder_end(&all));
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
  g_variant_builder_add(&options, "{sv}", "current_filter", offered);
  GVariant* args = g_variant_new("(ss@a{sv})", "", title.c_str(), g_variant_builder_end(&options));

  // Leftovers of an earlier request would otherwise be delivered as the answer to this one.
  s.answer.reset();
  s.failure.reset();
  s.done = std::move(done);
  s.unavailable = std::move(unavailable);
  s.waiting = true;
  // The answers come to this context, read by poll().
  g_main_context_push_thread_default(s.context);
  // Subscribed before the call goes out, so that a quick answer is not missed. Subscription and
  // call both bind to the context that is the thread's default at this moment, so both must stay
  // between the push and the pop.
  s.subscribe("/org/freedesktop/portal/desktop/request/" + sender + "/" + token);
  // The 30000 ms limit the wait for the handle, not the time the player takes to choose.
  g_dbus_connection_call(s.bus, kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", "OpenFile", args,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 30000, s.cancel, State::onReply, &s);
  g_main_context_pop_thread_default(s.context);
  g_variant_unref(offered);
  return true;
}

void PortalChooser::poll() {
  State& s = *state_;
  if (!s.waiting) return;
  // FALSE means no blocking: it runs what is ready and stops at the first empty turn.
  while (g_main_context_iteration(s.context, FALSE)) {
  }
  if (s.failure) {
    // The state is cleared and the function moved out before it is called, so that it may call
    // open() again at once.
    s.waiting = false;
    s.unsubscribe();
    auto why = *s.failure;
    s.failure.reset();
    if (auto f = std::move(s.unavailable)) f(why);
  } else if (s.answer) {
    s.waiting = false;
    s.unsubscribe();
    // Copied out before the reset, as the function receives it after the staged answer is gone.
    auto path = *s.answer;
    s.answer.reset();
    if (auto f = std::move(s.done)) f(path);
  }
}

}  // namespace backends::desktop
