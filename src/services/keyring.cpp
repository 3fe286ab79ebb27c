/*
 * Reaches the desktop's Secret Service through libsecret, which is loaded with dlopen at the first
 * use, and turns its asynchronous GIO calls into blocking ones with a time limit. Each public call
 * first passes Ready, which checks the keyring is usable, loads the library and connects to the
 * session bus. It then builds the server and handle attribute table, allocates a TCall and hands a
 * start lambda to Await. Await runs a private main context until the call's callback sets Done or
 * the time-out runs out, and a call that times out is cancelled and left to free itself in its
 * callback. The module state Failed is shared by every path: any error or time-out sets it, and
 * later calls then report unavailable until SetKeyringUse clears it.
 */
#include "services/keyring.h"

#include "base/clock.h"
#include "base/symbols.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <libsecret/secret.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libsecret and the GLib calls made through it, loaded at the first keyring
// call: a run that never stores or reads a password maps none of its
// libraries.
struct TSecretApi {
  // Each pointer has the type of the GLib or libsecret function it is resolved to, so calls
  // through Api are checked against the real prototypes; all stay null until LoadSecret succeeds.
  decltype(&::g_hash_table_new_full) HashTableNewFull = nullptr;
  decltype(&::g_str_hash) StrHash = nullptr;
  decltype(&::g_str_equal) StrEqual = nullptr;
  decltype(&::g_free) Free = nullptr;
  decltype(&::g_strdup) Strdup = nullptr;
  decltype(&::g_hash_table_insert) HashTableInsert = nullptr;
  decltype(&::g_hash_table_unref) HashTableUnref = nullptr;
  decltype(&::g_main_context_new) MainContextNew = nullptr;
  decltype(&::g_error_free) ErrorFree = nullptr;
  decltype(&::g_main_context_push_thread_default) MainContextPushThreadDefault = nullptr;
  decltype(&::g_main_context_pop_thread_default) MainContextPopThreadDefault = nullptr;
  decltype(&::g_main_context_iteration) MainContextIteration = nullptr;
  decltype(&::g_timeout_source_new) TimeoutSourceNew = nullptr;
  decltype(&::g_source_set_callback) SourceSetCallback = nullptr;
  decltype(&::g_source_attach) SourceAttach = nullptr;
  decltype(&::g_source_destroy) SourceDestroy = nullptr;
  decltype(&::g_source_unref) SourceUnref = nullptr;
  decltype(&::g_object_unref) ObjectUnref = nullptr;
  decltype(&::g_object_ref) ObjectRef = nullptr;
  decltype(&::g_cancellable_new) CancellableNew = nullptr;
  decltype(&::g_cancellable_cancel) CancellableCancel = nullptr;
  decltype(&::g_bus_get) BusGet = nullptr;
  decltype(&::g_bus_get_finish) BusGetFinish = nullptr;
  decltype(&::g_dbus_connection_set_exit_on_close) DbusConnectionSetExitOnClose = nullptr;
  decltype(&::secret_password_free) PasswordFree = nullptr;
  decltype(&::secret_password_lookupv) PasswordLookupv = nullptr;
  decltype(&::secret_password_lookup_finish) PasswordLookupFinish = nullptr;
  decltype(&::secret_password_storev) PasswordStorev = nullptr;
  decltype(&::secret_password_store_finish) PasswordStoreFinish = nullptr;
  decltype(&::secret_password_clearv) PasswordClearv = nullptr;
  decltype(&::secret_password_clear_finish) PasswordClearFinish = nullptr;
};

// Api is filled only as a whole by LoadSecret, and the calls through it are made after Ready has
// returned true or from callbacks of calls started after that.
TSecretApi Api;
bool Loaded = false;

// Symbols of GLib, GObject and GIO are found through libsecret's own
// dependencies, so they are the very libraries libsecret uses.
bool LoadSecret() {
  // The load is attempted once per run: a missing library or symbol is not retried, and later
  // calls return the remembered Loaded.
  static bool tried = false;
  if (tried)
    return Loaded;
  tried = true;
  // RTLD_NOW resolves all of libsecret's references at once, so a broken installation fails here
  // rather than in the middle of a call; RTLD_LOCAL keeps its symbols out of the program's global
  // namespace.
  void *library = dlopen(OSTREL_SECRET_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return false;
  // Symbols go into a local copy, so a run with any name missing leaves Api all null and Loaded
  // false.
  TSecretApi loaded;
  std::string missing;
  ResolveSymbol(library, "g_hash_table_new_full", loaded.HashTableNewFull, missing);
  ResolveSymbol(library, "g_str_hash", loaded.StrHash, missing);
  ResolveSymbol(library, "g_str_equal", loaded.StrEqual, missing);
  ResolveSymbol(library, "g_free", loaded.Free, missing);
  ResolveSymbol(library, "g_strdup", loaded.Strdup, missing);
  ResolveSymbol(library, "g_hash_table_insert", loaded.HashTableInsert, missing);
  ResolveSymbol(library, "g_hash_table_unref", loaded.HashTableUnref, missing);
  ResolveSymbol(library, "g_main_context_new", loaded.MainContextNew, missing);
  ResolveSymbol(library, "g_error_free", loaded.ErrorFree, missing);
  ResolveSymbol(library, "g_main_context_push_thread_default", loaded.MainContextPushThreadDefault,
                missing);
  ResolveSymbol(library, "g_main_context_pop_thread_default", loaded.MainContextPopThreadDefault,
                missing);
  ResolveSymbol(library, "g_main_context_iteration", loaded.MainContextIteration, missing);
  ResolveSymbol(library, "g_timeout_source_new", loaded.TimeoutSourceNew, missing);
  ResolveSymbol(library, "g_source_set_callback", loaded.SourceSetCallback, missing);
  ResolveSymbol(library, "g_source_attach", loaded.SourceAttach, missing);
  ResolveSymbol(library, "g_source_destroy", loaded.SourceDestroy, missing);
  ResolveSymbol(library, "g_source_unref", loaded.SourceUnref, missing);
  ResolveSymbol(library, "g_object_unref", loaded.ObjectUnref, missing);
  ResolveSymbol(library, "g_object_ref", loaded.ObjectRef, missing);
  ResolveSymbol(library, "g_cancellable_new", loaded.CancellableNew, missing);
  ResolveSymbol(library, "g_cancellable_cancel", loaded.CancellableCancel, missing);
  ResolveSymbol(library, "g_bus_get", loaded.BusGet, missing);
  ResolveSymbol(library, "g_bus_get_finish", loaded.BusGetFinish, missing);
  ResolveSymbol(library, "g_dbus_connection_set_exit_on_close", loaded.DbusConnectionSetExitOnClose,
                missing);
  ResolveSymbol(library, "secret_password_free", loaded.PasswordFree, missing);
  ResolveSymbol(library, "secret_password_lookupv", loaded.PasswordLookupv, missing);
  ResolveSymbol(library, "secret_password_lookup_finish", loaded.PasswordLookupFinish, missing);
  ResolveSymbol(library, "secret_password_storev", loaded.PasswordStorev, missing);
  ResolveSymbol(library, "secret_password_store_finish", loaded.PasswordStoreFinish, missing);
  ResolveSymbol(library, "secret_password_clearv", loaded.PasswordClearv, missing);
  ResolveSymbol(library, "secret_password_clear_finish", loaded.PasswordClearFinish, missing);
  // A non-empty missing list gives up the whole library; a partial set is never copied to Api.
  if (!missing.empty())
    return false;
  Api = loaded;
  Loaded = true;
  return true;
}

// Enabled and TimeoutMs come from SetKeyringUse. Failed is sticky: once an error or time-out sets
// it, it stays set until SetKeyringUse. Bus, once connected, is kept with its own reference for
// the rest of the run.
bool Enabled = true;
int TimeoutMs = 3000;
bool Failed = false;
GDBusConnection *Bus = nullptr;

bool OnMainThread() {
  // On Linux the main thread's thread id equals the process id, so any other thread gets false
  // here.
  return ::gettid() == ::getpid();
}

// Without an address GLib would try to start a bus of its own ("autolaunch").
bool SessionBusKnown() {
  // A non-empty DBUS_SESSION_BUS_ADDRESS is taken as a bus. Otherwise only a socket named bus
  // inside XDG_RUNTIME_DIR counts, and an unset or empty runtime folder means no bus.
  const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address)
    return true;
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime)
    return false;
  struct stat info {};
  // S_ISSOCK refuses a plain file or folder of that name, and a failing stat gives false.
  return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

const SecretSchema *Schema() {
  // Built once on first use. made{} zero-fills the unused attribute slots, which ends the list
  // after the two string attributes, server and handle.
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
  // Both destroy functions are g_free, so the table owns the duplicated keys and values, and one
  // HashTableUnref by the caller frees all of it. An empty Handle is stored as an empty string.
  GHashTable *attributes = Api.HashTableNewFull(Api.StrHash, Api.StrEqual, Api.Free, Api.Free);
  Api.HashTableInsert(attributes, Api.Strdup("server"), Api.Strdup(account.Server.c_str()));
  Api.HashTableInsert(attributes, Api.Strdup("handle"), Api.Strdup(account.Handle.c_str()));
  return attributes;
}

// All keyring traffic is dispatched on this context, iterated only while a
// call waits, so nothing runs behind the program's back.
GMainContext *Context() {
  // Created at the first call, which comes only after LoadSecret succeeded, and never freed; the
  // same context serves every call of the run.
  static GMainContext *context = Api.MainContextNew();
  return context;
}

// One asynchronous call. When the waiter gives up, the call frees itself
// once its answer arrives (if ever).
struct TCall {
  // Done is set by the callback when the answer came in time, and Abandoned is set by Await when
  // it gave up. Error, Password, Connection and Cancel belong to the call and are released in the
  // destructor.
  bool Done = false;
  bool Abandoned = false;
  GError *Error = nullptr;
  gchar *Password = nullptr;
  gboolean Ok = FALSE;
  GDBusConnection *Connection = nullptr;
  // Created with the call, so a TCall may only be made after LoadSecret succeeded; Await cancels
  // it at the deadline.
  GCancellable *Cancel = Api.CancellableNew();

  ~TCall() {
    if (Error)
      Api.ErrorFree(Error);
    if (Password)
      Api.PasswordFree(Password);
    if (Connection)
      Api.ObjectUnref(Connection);
    Api.ObjectUnref(Cancel);
  }
  void Finish() {
    // Only the callbacks call this. For an abandoned call no one waits any more, so the callback
    // is the last user and frees it; otherwise it only sets Done for Await, and the caller frees
    // the call.
    if (Abandoned)
      delete this;
    else
      Done = true;
  }
};

gboolean WakeUp(gpointer) {
  // The timer only has to wake MainContextIteration; returning remove after one shot keeps it from
  // firing again.
  return G_SOURCE_REMOVE;
}

// Runs start on the keyring's context and waits for the answer at most the
// time-out. False when it did not come in time: the service counts as failed.
template <typename TStart> bool Await(TCall *call, TStart start) {
  // Pushing the context as thread default before start makes the asynchronous call deliver its
  // callback on Context(), which is iterated only below. It is popped after the loop on every
  // path.
  Api.MainContextPushThreadDefault(Context());
  start(call);
  // The deadline is TimeoutMs after start returned, counted on the TickMs clock.
  const int64_t deadline = TickMs() + TimeoutMs;
  while (!call->Done) {
    const int64_t left = deadline - TickMs();
    if (left <= 0) {
      // At the deadline the call is cancelled, and the context is run up to ten more times without
      // blocking. This gives a callback that is already due a chance to finish before the call is
      // abandoned.
      Api.CancellableCancel(call->Cancel);
      for (int round = 0; round < 10 && !call->Done; ++round)
        Api.MainContextIteration(Context(), FALSE);
      break;
    }
    // Each wait blocks at most 50 ms, or less near the deadline, so the clock is checked again
    // soon: with 120 ms left it sleeps 50, with 30 left it sleeps 30. A callback that arrives
    // sooner ends the iteration earlier.
    GSource *timer = Api.TimeoutSourceNew(static_cast<guint>(std::min<int64_t>(left, 50)));
    Api.SourceSetCallback(timer, WakeUp, nullptr, nullptr);
    Api.SourceAttach(timer, Context());
    Api.MainContextIteration(Context(), TRUE);
    // The timer is destroyed whether it fired or not, so no stale wake-up stays attached to the
    // context.
    Api.SourceDestroy(timer);
    Api.SourceUnref(timer);
  }
  Api.MainContextPopThreadDefault(Context());
  // Marking the call abandoned hands its ownership to the callback, which is why callers free a
  // call only when Abandoned is clear.
  if (!call->Done) {
    call->Abandoned = true;
    Failed = true;
    return false;
  }
  // An answer with an error also marks the service failed, so one rejected call stops all later
  // ones in this run.
  if (call->Error)
    Failed = true;
  return !call->Error;
}

// Connects to the session bus first, so that a bus that goes away later ends
// only the keyring, not the program (GLib's default for the session bus).
bool Connected() {
  if (Bus)
    return true;
  // The call is freed here only when it finished; an abandoned one is freed by its own callback.
  auto *call = new TCall;
  const bool ok = Await(call, [](TCall *pending) {
    Api.BusGet(
        G_BUS_TYPE_SESSION, pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Connection = Api.BusGetFinish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  if (ok && call->Connection) {
    // The TCall destructor drops its reference to the connection, so Bus takes one of its own to
    // keep the connection for the run.
    Bus = static_cast<GDBusConnection *>(Api.ObjectRef(call->Connection));
    Api.DbusConnectionSetExitOnClose(Bus, FALSE);
  } else {
    Failed = true;
  }
  if (!call->Abandoned)
    delete call;
  // After a failed connection KeyringUsable refuses every call, so connecting is tried again only
  // after SetKeyringUse clears Failed.
  return Bus != nullptr;
}

bool Ready() {
  // The steps run in a fixed order: usable first, then the library, then the bus. A disabled
  // keyring, a worker thread or a missing bus therefore never loads the library or touches the
  // bus.
  if (!KeyringUsable())
    return false;
  if (!LoadSecret()) {
    Failed = true;
    return false;
  }
  return Connected() && !Failed;
}

void Finished(TCall *call) {
  // The common end of the lookup, store and clear paths: only a call that finished is freed here.
  if (!call->Abandoned)
    delete call;
}

} // namespace

bool KeyringUsable() {
  return Enabled && !Failed && OnMainThread() && SessionBusKnown();
}

TKeyringAnswer KeyringLookup(const TKeyringAccount &account, std::string &password) {
  // Cleared first, so every answer other than kaFound leaves password empty.
  password.clear();
  if (!Ready())
    return kaUnavailable;
  GHashTable *attributes = Attributes(account);
  auto *call = new TCall;
  const bool ok = Await(call, [attributes](TCall *pending) {
    Api.PasswordLookupv(
        Schema(), attributes, pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Password = Api.PasswordLookupFinish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  Api.HashTableUnref(attributes);
  // A time-out or an error gives kaUnavailable; a finished call with no password means no item
  // matched server and handle, which gives kaNotFound.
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
  // An empty handle is named guest in the label: an empty handle and server S give "Ostrel ICS
  // password for guest on S". Items are found by their attributes, not by this label.
  const std::string label = "Ostrel ICS password for " +
                            (account.Handle.empty() ? std::string("guest") : account.Handle) +
                            " on " + account.Server;
  auto *call = new TCall;
  // Capturing by reference is enough, because start runs inside Await before Await returns, and
  // label and password outlive it.
  const bool ok = Await(call, [&](TCall *pending) {
    Api.PasswordStorev(
        Schema(), attributes, SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(),
        pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Ok = Api.PasswordStoreFinish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  Api.HashTableUnref(attributes);
  const bool stored = ok && call->Ok;
  Finished(call);
  std::string readBack;
  // The read-back is skipped when the store failed. It is a full lookup, so it can wait up to
  // another time-out and may itself set Failed.
  const bool same = stored && KeyringLookup(account, readBack) == kaFound && readBack == password;
  // The copy of the secret is overwritten with zeros before the string is destroyed.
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
    Api.PasswordClearv(
        Schema(), attributes, pending->Cancel,
        [](GObject *, GAsyncResult *result, gpointer data) {
          auto *own = static_cast<TCall *>(data);
          own->Ok = Api.PasswordClearFinish(result, &own->Error);
          own->Finish();
        },
        pending);
  });
  Api.HashTableUnref(attributes);
  Finished(call);
  return ok;
}

void SetKeyringUse(bool enabled, int timeoutMs) {
  // The loaded library and Bus are kept and only the failure mark is reset, so the next call goes
  // through Ready again with the new time-out.
  Enabled = enabled;
  TimeoutMs = timeoutMs;
  Failed = false;
}
