// plumechart: renders charts from data files. See `plumechart --help`.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/Batch.h"
#include "cli/CliError.h"
#include "cli/Options.h"
#include "cli/Render.h"
#include "platform/graphics/TextLayout.h"
#ifdef PLUME_HAVE_VIEWER
#include "cli/ViewerModule.h"
#endif

namespace {

// Every chart allocates and frees picture buffers of a few MiB. By default glibc returns such
// blocks to the kernel on every free and takes fresh zeroed pages for the next chart: in a
// batch of demo charts that was a third of the processor time, all of it page faults. Blocks
// below 32 MiB now stay in the heap for the next chart, and up to 256 MiB of free heap is kept.
void KeepPictureBuffers() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// Sanitizer builds end the normal way: their leak check and their exit status run at exit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kQuickExit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kQuickExit = false;
#else
constexpr bool kQuickExit = true;
#endif
#else
constexpr bool kQuickExit = true;
#endif

// Ends a render or a batch once its files are complete and its threads joined: the output
// streams are flushed, and the rest (the heap, the text engine and its font caches, the
// libraries' own state) is left to the system, which takes the whole process back at once.
// Tearing it down piece by piece first took about 0.5 ms of a 20 ms render and changed no
// file. Standard output that cannot be flushed turns success into failure. Returns (the
// status) only in sanitizer builds.
int EndProcess(int code) {
  std::cout.flush();
  if (std::fflush(stdout) != 0 && code == ecSuccess) {
    std::cerr << "plumechart: cannot write to standard output\n";
    code = ecDataError;
  }
  std::fflush(nullptr);
  if (kQuickExit) std::_Exit(code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  KeepPictureBuffers();
  CLI::App app("", "plumechart");
  TRenderOptions options;
  DeclareOptions(app, options);
  // CLI11 would only say that a subcommand is required.
  if (argc > 1 && argv[1][0] != '-' && std::string_view(argv[1]) != "render" &&
      std::string_view(argv[1]) != "view") {
    std::cerr << "plumechart: unknown command \"" << argv[1]
              << "\" (the commands are render and view)\n"
              << "Run \"plumechart --help\" for usage.\n";
    return ecUsageError;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "plumechart: " << e.what() << "\nRun \"plumechart --help\" for usage.\n";
    return ecUsageError;
  }
  // A single render draws text: the font configuration is read on Pango's thread while the
  // data is read here. A batch leaves it to its own threads, so that a thread that cannot start
  // is reported as such.
  if (!app.got_subcommand("view") && options.Batch.empty()) PrepareText();
  const int code = [&]() -> int {
    try {
      if (app.got_subcommand("view")) {
#ifdef PLUME_HAVE_VIEWER
        return RunViewerModule(options, argc, argv);
#else
        throw DataError("this plumechart was built without windows (PLUME_BUILD_DEMO off)");
#endif
      }
      if (!options.Batch.empty()) {
        CheckChartOptions(options);
        return RunBatch(options);
      }
      return RunRender(options);
    } catch (const ECliError& e) {
      std::cerr << "plumechart: " << e.what() << "\n";
      if (e.Code() == ecUsageError) std::cerr << "Run \"plumechart render --help\" for usage.\n";
      return e.Code();
    } catch (const std::bad_alloc&) {
      std::cerr << "plumechart: out of memory\n";
      return ecDataError;
    } catch (const std::exception& e) {
      std::cerr << "plumechart: " << e.what() << "\n";
      return ecDataError;
    }
  }();
  // The viewer's window system is shut down the normal way.
  if (app.got_subcommand("view")) return code;
  return EndProcess(code);
}
