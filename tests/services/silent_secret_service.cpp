// A Secret Service that takes every call and never answers: the keyring of a
// desktop waiting on a prompt nobody sees. Owns org.freedesktop.secrets on
// the session bus, prints "ready" once it does, and runs until killed.

#include <cstdio>
#include <cstdlib>
#include <gio/gio.h>

namespace {

const char Introspection[] = "<node><interface name='org.freedesktop.Secret.Service'>"
                             "<method name='OpenSession'><arg type='s' direction='in'/>"
                             "<arg type='v' direction='in'/><arg type='v' direction='out'/>"
                             "<arg type='o' direction='out'/></method>"
                             "</interface></node>";

GDBusNodeInfo *Node = nullptr;

void Ignore(GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *,
            GVariant *, GDBusMethodInvocation *invocation, gpointer) {
  g_object_ref(invocation); // kept and never answered
}

void Acquired(GDBusConnection *, const gchar *, gpointer) {
  std::puts("ready");
  std::fflush(stdout);
}

void BusAcquired(GDBusConnection *connection, const gchar *, gpointer) {
  static const GDBusInterfaceVTable table = {Ignore, nullptr, nullptr, {}};
  g_dbus_connection_register_object(connection, "/org/freedesktop/secrets", Node->interfaces[0],
                                    &table, nullptr, nullptr, nullptr);
}

void Lost(GDBusConnection *, const gchar *, gpointer) {
  std::fputs("cannot own org.freedesktop.secrets\n", stderr);
  std::exit(1);
}

} // namespace

int main() {
  Node = g_dbus_node_info_new_for_xml(Introspection, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE,
                 BusAcquired, Acquired, Lost, nullptr, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
