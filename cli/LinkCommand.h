#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// link and unlink: links the credit on a line of the credit file to a QSO of the logbook by
// hand, or removes its link, and says so on out. Errors (a line that is no credit, a credit
// that matches one QSO exactly, a QSO the logbook lacks) are raised before anything is written.
int RunLinkCommand(const CliOptions& options, std::FILE* out);
