#pragma once

#include <QApplication>

#include <memory>

// Makes the application object of the window. Where the window cannot open (no display, or one
// that does not answer), the toolkit would end the program with an abort and advice to
// reinstall it; instead the program says that there is no display and how to run its jobs from
// the command line, and ends with exit status 2. What the toolkit says while it starts is held
// back until it has started, and then passed on as usual.
std::unique_ptr<QApplication> StartWindowApplication(int& argc, char** argv);

// Exit status of a start without a display: the command line's status for wrong usage.
constexpr int NoDisplayStatus = 2;
