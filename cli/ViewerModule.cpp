#include "cli/ViewerModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CliError.h"

namespace {

// Where the module may be, in this order: beside the program (a build tree), then where the
// installation puts it relative to the program. Only these fixed places are searched, never
// the environment's library path: a module found elsewhere could run anyone's code.
std::vector<std::filesystem::path> ModulePlaces() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder / PLUME_VIEWER_MODULE_NAME,
          (folder / PLUME_VIEWER_MODULE_FROM_BINDIR / PLUME_VIEWER_MODULE_NAME).lexically_normal()};
}

}  // namespace

int RunViewerModule(const TRenderOptions& Options, int& argc, char**& argv) {
  std::string tried;
  for (const std::filesystem::path& place : ModulePlaces()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(place, error)) {
      tried += (tried.empty() ? "" : ", ") + place.string();
      continue;
    }
    // Kept loaded until the program ends: the windows' code runs until then.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = dlerror();
      throw DataError("cannot load the viewer " + place.string() + ": " +
                      (why != nullptr ? why : "unknown error"));
    }
    void* entry = dlsym(module, ViewerEntryName);
    if (entry == nullptr) {
      throw DataError("the viewer " + place.string() + " has no entry point " + ViewerEntryName);
    }
    return reinterpret_cast<TViewerEntry>(entry)(Options, argc, argv);
  }
  throw DataError("the viewer module " PLUME_VIEWER_MODULE_NAME " is not installed (looked in " +
                  tried + ")");
}
