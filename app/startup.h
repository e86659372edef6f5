// The program's start-up and shutdown: prepare the application, title it,
// create the fourteen windows in order and run until the main window closes.
#pragma once

#include <functional>

struct TWindowSet;

// Runs the quiz; returns the exit code. `atEnd`, when given, sees the
// windows once the message loop has ended, before they are destroyed.
int RunQuiz(int &argc, char **argv, const std::function<void(const TWindowSet &)> &atEnd = {});
