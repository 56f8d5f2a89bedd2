#pragma once

// The desktop's D-Bus session bus, through which the secret storage is reached on Linux. The
// program uses the bus the session has and never starts one: without a bus, the D-Bus
// libraries would launch a bus of their own (and with it a keyring), which would keep running
// after the program has ended.
namespace SessionBus {

// Whether the session has a bus: DBUS_SESSION_BUS_ADDRESS names one, or the user's bus socket
// lies in XDG_RUNTIME_DIR. Always true where the program reaches no D-Bus (Windows).
bool Present();

// Where the session has no bus, points the D-Bus libraries at an address that fails at once,
// so that none of them launches a bus. To be called first thing, before the application object
// is made; the program's child processes inherit it.
void NeverLaunch();

} // namespace SessionBus
