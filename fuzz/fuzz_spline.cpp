// The spline: fuzzed points, corner flags and settings; build, evaluation, drawing and the
// searches. Errors the spline documents (index, room, size) are Exceptions; nothing else may
// escape, and a search never reports more results than it has room for.
#include <cstdint>

#include "fuzz/FuzzInput.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "spline/BSplines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput in(data, size);
  TBSpline spline;
  TRasterSurface surface(128, 96);
  TCanvas canvas(&surface);
  TKnownResults results;
  for (int step = 0; step < 400 && !in.Empty(); ++step) {
    try {
      switch (in.Byte() % 10) {
        case 0:
        case 1:
          spline.AddPoint(TVertex{in.Float(), in.Float()});
          break;
        case 2: {
          // One read per statement: a call's arguments are read in the compiler's order.
          const std::int32_t index = in.Range(-1, spline.NumberOfPoints() + 1);
          spline.FSetKnuckle(index, in.Bool());
          break;
        }
        case 3:
          spline.SetInterpolated(in.Bool());
          break;
        case 4:
          spline.SetNumberOfLines(in.Range(-10, 2000));
          break;
        case 5:
          (void)spline.CurvePoint(static_cast<long double>(in.Double()));
          (void)spline.FirstDerivative(static_cast<long double>(in.Float()));
          (void)spline.SecondDerivative(static_cast<long double>(in.Float()));
          break;
        case 6:
          spline.Draw(canvas);
          break;
        case 7:
          if (spline.KnownX(in.Float(), results) &&
              (results.Count < 1 || results.Count > TKnownResults::MaxResults)) {
            FuzzFailure("KnownX reported " + std::to_string(results.Count) + " results");
          }
          break;
        case 8:
          if (spline.KnownY(in.Float(), results) &&
              (results.Count < 1 || results.Count > TKnownResults::MaxResults)) {
            FuzzFailure("KnownY reported " + std::to_string(results.Count) + " results");
          }
          break;
        case 9: {
          const std::int32_t index = in.Range(-1, spline.NumberOfPoints() + 1);
          spline.FSetPoint(index, TVertex{in.Float(), in.Float()});
          (void)spline.NumberOfVertices();
          break;
        }
      }
    } catch (const Exception&) {
    }
  }
  return 0;
}
