#pragma once
// `plumechart render --batch JOBS.jsonl`: one JSON chart description per line, rendered on
// several threads, each chart on its own (the library's rule: separate charts on separate
// threads). A bad job is reported with its line number and does not stop the others.

#include "cli/Options.h"

// The exit code: 0 when every job was rendered, 1 when one failed or the file is unreadable.
int RunBatch(const TRenderOptions& Options);
