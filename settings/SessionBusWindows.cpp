#include "settings/SessionBus.h"

// The Windows build reaches no D-Bus: the secret storage is the Credential Manager.
bool SessionBus::Present()
{
    return true;
}

void SessionBus::NeverLaunch() {}
