#pragma once

#include "cli/CliOptions.h"

#include <cstdio>

// unmarks, unmark QSO_NUMBER and unmark --undo QSO_NUMBER: lists the QSOs whose credit mark the
// next Write takes back, asks for one more, or takes the ask back, and says so on out. Errors
// (a QSO the logbook lacks or a credit matches, one not asked for) are raised before anything
// is written.
int RunUnmarkCommand(const CliOptions& options, std::FILE* out);
