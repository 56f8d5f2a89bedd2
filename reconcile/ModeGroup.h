#pragma once

#include <QString>

// The mode group LoTW gives a mode: "phone", "CW", "data" or "image", from the modes and
// submodes of the ADIF mode list; a mode it does not know is a group of its own (the mode in
// upper case). Case is ignored.
QString ModeGroup(const QString& mode);
