#pragma once
// A raster surface for tests that also keeps the lines and texts it was asked to draw, for
// what pixels cannot tell (lines on top of lines, where a text was placed).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/RasterSurface.h"

// A raster surface that also keeps the lines and texts it was asked to draw.
class TRecordingSurface : public TRasterSurface {
 public:
  using TRasterSurface::TRasterSurface;
  struct TTextCall {
    std::int32_t X, Y;
    std::string Text;
    TLogFont Font;
  };
  struct TLineCall {
    TPoint From, To;
    TLogPen Pen;
  };
  std::vector<TTextCall> Texts;
  std::vector<TLineCall> Lines;

  // Every call is recorded, so none may be left out.
  bool RepeatsChangeNothing() const override { return false; }

  bool DrewText(std::string_view text, std::int32_t x, std::int32_t y) const {
    for (const TTextCall& t : Texts) {
      if (t.Text == text && t.X == x && t.Y == y) return true;
    }
    return false;
  }

 protected:
  void DoTextOut(std::int32_t x, std::int32_t y, std::string_view text) override {
    Texts.push_back({x, y, std::string(text), Font()});
    TRasterSurface::DoTextOut(x, y, text);
  }
  void DoLine(TPoint from, TPoint to) override {
    Lines.push_back({from, to, Pen()});
    TRasterSurface::DoLine(from, to);
  }
};
