#pragma once
// `plumechart view FILE`: the chart of a data file in a window, zoomed and panned with the
// mouse and the keys; `s` saves what is shown.

#include "cli/Options.h"

// Opens the window and returns when it is closed: the program's exit code. Raises a data
// error when the file cannot be read or no display can be opened.
int RunView(const TRenderOptions& Options, int& argc, char**& argv);
