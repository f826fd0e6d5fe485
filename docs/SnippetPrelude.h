#pragma once
// What a fragment of the guide may use without including it: every public header of the
// library and the standard headers the pages' snippets need.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowBackend.h"
#include "spline/BSplines.h"
