#include "settings/SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const AddressVariable = "DBUS_SESSION_BUS_ADDRESS";
// No D-Bus library knows this kind of address, so each fails to connect without launching a
// bus.
const QByteArray Disabled = "disabled:";

// The user's bus socket as the D-Bus libraries look for it: $XDG_RUNTIME_DIR/bus, a socket of
// this user's.
bool UserBusSocket()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat info = {};
    return stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == getuid();
}

} // namespace

bool SessionBus::Present()
{
    const QByteArray address = qgetenv(AddressVariable);
    if (!address.isEmpty())
        return address != Disabled;
    return UserBusSocket();
}

void SessionBus::NeverLaunch()
{
    if (!Present())
        qputenv(AddressVariable, Disabled);
}
