#include "logbook/HugePages.h"

// Windows gives large pages only to memory allocated as such, by a user holding the privilege
// to lock pages: memory allocated already cannot be asked to move to them.
void AdviseHugePages(const void*, std::size_t) {}
