#include "services/keyring.h"

#include "base/clock.h"

#include <algorithm>
#include <cstdlib>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Enabled = true;
int TimeoutMs = 3000;
bool Failed = false;
GDBusConnection *Bus = nullptr;

bool OnMainThread() {
  return ::gettid() == ::getpid();
}

// Without an address GLib would try to start a bus of its own ("autolaunch").
bool SessionBusKnown() {
  const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address)
    return true;
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime)
    return false;
  struct stat info {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

const SecretSchema *Schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "org.ostrel.ics.Password";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
    made.attributes[1] = {"handle", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &schema;
}

GHashTable *Attributes(const TKeyringAccount &account) {
  GHashTable *attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(attributes, g_strdup("server"), g_strdup(account.Server.c_str()));
  g_hash_table_insert(attributes, g_strdup("handle"), g_strdup(account.Handle.c_str()));
  return attributes;
}

// All keyring traffic is dispatched on this context, iterated only while a
// call waits, so nothing runs behind the program's back.
GMainContext *Context() {
  static GMainContext *context = g_main_context_new();
  return context;
}

// One asynchronous call. When the waiter gives up, the call frees itself
// once its answer arrives (if ever).
struct TCall {
  bool Done = false;
  bool Abandoned = false;
  GError *Error = nullptr;
  gchar *Password = nullptr;
  gboolean Ok = FALSE;
  GDBusConnection *Connection = nullptr;
  GCancellable *Cancel = g_cancellable_new();

  ~TCall() {
    if (Error)
      g_error_free(Error);
    if (Password)
      secret_password_free(Password);
    if (Connection)
      g_object_unref(Connection);
    g_object_unref(Cancel);
  }
  void Finish() {
    if (Abandoned)
      delete this;
    else
      Done = true;
  }
};

gboolean WakeUp(gpointer) {
  return G_SOURCE_REMOVE;
}

// Runs start on the keyring's context and waits for the answer at most the
// time-out. False when it did not come in time: the service counts as failed.
template <typename TStart> bool Await(TCall *call, TStart start) {
  g_main_context_push_thread_default(Context());
  start(call);
  const int64_t deadline = TickMs() + TimeoutMs;
  while (!call->Done) {
    const int64_t left = deadline - TickMs();
    if (left <= 0) {
      g_cancellable_cancel(call->Cancel);
      for (int round = 0; round < 10 && !call->Done; ++round)
        g_main_context_iteration(Context(), FALSE);
      break;
    }
    GSource *timer = g_timeout_source_new(static_cast<guint>(std::min<int64_t>(left, 50)));
    g_source_set_callback(timer, WakeUp, nullptr, nullptr);
    g_source_attach(timer, Context());
    g_main_context_iteration(Context(), TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
  }
  g_main_context_pop_thread_default(Context());
  if (!call->Done) {
    call->Abandoned = true;
    Failed = true;
    return false;
  }
  if (call->Error)
    Failed = true;
  return !call->Error;
}

// Connects to the session bus first, so that a bus that goes away later ends
// only the keyring, not the program (GLib's default for the session bus).
bool Connected() {
  if (Bus)
    return true;
  auto *call = new TCall;
  const bool ok = Await(call, [](TCall *pending) {
    g_bus_get(
        G_BUS_TYPE_SESSION, pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Connection = g_bus_get_finish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  if (ok && call->Connection) {
    Bus = static_cast<GDBusConnection *>(g_object_ref(call->Connection));
    g_dbus_connection_set_exit_on_close(Bus, FALSE);
  } else {
    Failed = true;
  }
  if (!call->Abandoned)
    delete call;
  return Bus != nullptr;
}

bool Ready() {
  return KeyringUsable() && Connected() && !Failed;
}

void Finished(TCall *call) {
  if (!call->Abandoned)
    delete call;
}

} // namespace

bool KeyringUsable() {
  return Enabled && !Failed && OnMainThread() && SessionBusKnown();
}

TKeyringAnswer KeyringLookup(const TKeyringAccount &account, std::string &password) {
  password.clear();
  if (!Ready())
    return kaUnavailable;
  GHashTable *attributes = Attributes(account);
  auto *call = new TCall;
  const bool ok = Await(call, [attributes](TCall *pending) {
    secret_password_lookupv(
        Schema(), attributes, pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Password = secret_password_lookup_finish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  g_hash_table_unref(attributes);
  TKeyringAnswer answer = kaUnavailable;
  if (ok) {
    answer = call->Password ? kaFound : kaNotFound;
    if (call->Password)
      password = call->Password;
  }
  Finished(call);
  return answer;
}

bool KeyringStore(const TKeyringAccount &account, const std::string &password) {
  if (!Ready())
    return false;
  GHashTable *attributes = Attributes(account);
  const std::string label = "Ostrel ICS password for " +
                            (account.Handle.empty() ? std::string("guest") : account.Handle) +
                            " on " + account.Server;
  auto *call = new TCall;
  const bool ok = Await(call, [&](TCall *pending) {
    secret_password_storev(
        Schema(), attributes, SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
        pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Ok = secret_password_store_finish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  g_hash_table_unref(attributes);
  const bool stored = ok && call->Ok;
  Finished(call);
  std::string readBack;
  const bool same = stored && KeyringLookup(account, readBack) == kaFound && readBack == password;
  if (!readBack.empty())
    std::fill(readBack.begin(), readBack.end(), '\0');
  // A keyring that would not take the password (a dismissed unlock prompt)
  // is not asked again, or every save would prompt.
  if (!same)
    Failed = true;
  return same;
}

bool KeyringClear(const TKeyringAccount &account) {
  if (!Ready())
    return false;
  GHashTable *attributes = Attributes(account);
  auto *call = new TCall;
  const bool ok = Await(call, [attributes](TCall *pending) {
    secret_password_clearv(
        Schema(), attributes, pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Ok = secret_password_clear_finish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  g_hash_table_unref(attributes);
  Finished(call);
  return ok;
}

void SetKeyringUse(bool enabled, int timeoutMs) {
  Enabled = enabled;
  TimeoutMs = timeoutMs;
  Failed = false;
}
