#pragma once
// The window viewer lives in a module of its own, loaded only by `plumechart view`: rendering
// never loads the window toolkit and its libraries, which would double the program's start-up.

#include "cli/Options.h"

// The module's entry point, looked up by this name.
inline constexpr const char* ViewerEntryName = "plumechart_run_view";

// The entry point's type: RunView of cli/Viewer.h.
using TViewerEntry = int (*)(const TRenderOptions& Options, int& argc, char**& argv);

// Loads the viewer module installed with this program and runs its RunView. Raises a data
// error naming the module when it cannot be loaded.
int RunViewerModule(const TRenderOptions& Options, int& argc, char**& argv);
