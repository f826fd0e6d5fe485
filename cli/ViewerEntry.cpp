// The viewer module's exported entry point (see cli/ViewerModule.h).
#include <type_traits>

#include "cli/Viewer.h"
#include "cli/ViewerModule.h"

extern "C" [[gnu::visibility("default")]] int plumechart_run_view(const TRenderOptions& Options,
                                                                  int& argc, char**& argv) {
  return RunView(Options, argc, argv);
}

// The entry point has the type the loader expects.
static_assert(std::is_same_v<decltype(&plumechart_run_view), TViewerEntry>);
