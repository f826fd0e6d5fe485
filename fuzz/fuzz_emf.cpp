// The metafile recorder driven by fuzzed drawing calls. Every finished file is walked by the
// tests' independent structural reader: header counts, record sizes and alignment, objects
// created before use and deleted once, EOF last. Any problem it finds is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "tests/support/EmfReader.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

const char* const Faces[] = {"Arial", "Liberation Serif", "DejaVu Sans Mono", "", "No Such Font"};

// Braced lists are read left to right, unlike a call's arguments, whose order is the
// compiler's: every build must read an input the same way.
TRect FuzzRect(TFuzzInput& in) {
  return TRect{in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()};
}

TPoint FuzzPoint(TFuzzInput& in) {
  return TPoint{in.Coordinate(), in.Coordinate()};
}

void Draw(TFuzzInput& in, TCanvas& canvas) {
  for (int step = 0; step < 300 && !in.Empty(); ++step) {
    switch (in.Byte() % 14) {
      case 0:
        canvas.Pen().SetStyle(TPenStyle(in.Range(0, 5)));
        canvas.Pen().SetWidth(in.Range(-2, 40));
        canvas.Pen().SetColor(TColor(in.UInt32() & 0xFFFFFF));
        break;
      case 1:
        canvas.Brush().SetStyle(TBrushStyle(in.Range(0, 1)));
        canvas.Brush().SetColor(TColor(in.UInt32() & 0xFFFFFF));
        break;
      case 2: {
        canvas.Font().SetHeight(in.Range(-200, 200));
        canvas.Font().SetName(Faces[in.Range(0, 4)]);
        TFontStyles style;
        const std::uint8_t bits = in.Byte();
        for (int s = 0; s < 4; ++s)
          if (bits & (1 << s)) style.Include(TFontStyle(s));
        canvas.Font().SetStyle(style);
        canvas.Font().SetColor(TColor(in.UInt32() & 0xFFFFFF));
        break;
      }
      case 3: {
        const TPoint p = FuzzPoint(in);
        canvas.MoveTo(p.X, p.Y);
        break;
      }
      case 4: {
        const TPoint p = FuzzPoint(in);
        canvas.LineTo(p.X, p.Y);
        break;
      }
      case 5:
        canvas.Rectangle(FuzzRect(in));
        break;
      case 6:
        canvas.Ellipse(FuzzRect(in));
        break;
      case 7: {
        std::vector<TPoint> points(std::size_t(in.Range(0, 40)));
        for (TPoint& p : points) p = TPoint{in.Coordinate(), in.Coordinate()};
        canvas.Polygon(points);
        break;
      }
      case 8:
        canvas.FillRect(FuzzRect(in));
        break;
      case 9: {
        const TPoint p = FuzzPoint(in);
        canvas.TextOut(p.X, p.Y, in.String(300));
        break;
      }
      case 10: {
        TRect r = FuzzRect(in);
        const std::uint32_t format = in.UInt32() & 0x53F;
        const std::string text = in.String(300);
        DrawText(canvas.Handle(), text, r, format);
        break;
      }
      case 11: {
        // An escapement through a font made by hand, as the chart's rotated labels do.
        const std::int32_t height = in.Range(-60, 60);
        const std::int32_t escapement = in.Range(-3600, 3600);
        HFONT font =
            CreateFont(height, 0, escapement, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(canvas.Handle(), font);
        const TPoint p = FuzzPoint(in);
        TextOut(canvas.Handle(), p.X, p.Y, in.String(40));
        SelectObject(canvas.Handle(), old);
        DeleteObject(font);
        break;
      }
      case 12:
        (void)canvas.TextExtent(in.String(100));
        break;
      case 13: {
        // Clipped text output opens and closes a saved state.
        TRect r = FuzzRect(in);
        DrawText(canvas.Handle(), in.String(60), r, DT_SINGLELINE | DT_VCENTER);
        break;
      }
    }
  }
}

}  // namespace

// Each input is drawn twice: as GDI records it, and with sharp lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool sharp : {false, true}) {
    TFuzzInput in(data, size);
    TMetafile metafile;
    metafile.SetWidth(in.Range(-10, 3000));
    metafile.SetHeight(in.Range(-10, 3000));
    {
      TMetafileCanvas canvas(metafile, TMetafileOptions{.SharpLines = sharp});
      try {
        Draw(in, canvas);
      } catch (const Exception&) {
        // A documented refusal (a full object table); the file must still be sound.
      }
    }
    const emf::File file(metafile.Data());
    if (!file.Problems().empty()) {
      FuzzFailure(std::string(sharp ? "sharp " : "") + "metafile problems:\n" + file.ProblemText());
    }
  }
  return 0;
}
