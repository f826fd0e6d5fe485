#pragma once
/// @file

#include <memory>
#include <vector>

#include "platform/graphics/VectorTarget.h"

/// Cairo's types, declared here so that the header needs no Cairo header.
///@{
typedef struct _cairo cairo_t;
typedef struct _cairo_pattern cairo_pattern_t;
///@}

/// How a Cairo target repeats a brush pattern.
enum TTileKind : std::uint8_t {
  tkImage = 0,   ///< an image of the pattern's pixels, never smoothed (raster targets)
  tkVector = 1,  ///< the pattern's unit squares, clipped to the shape (a vector tile for
                 ///< fills over 2^22 pixels): crisp in every reader (PDF)
};

/// Renders the painter's shapes on a Cairo context owned by the caller, in its current user
/// space; restores the context's state when destroyed.
class TCairoTarget : public TVectorTarget {
 public:
  /// Draws on cr with brush patterns made as `tiles` says.
  explicit TCairoTarget(cairo_t* cr, TTileKind tiles = tkImage);
  ~TCairoTarget() override;
  TCairoTarget(const TCairoTarget&) = delete;
  TCairoTarget& operator=(const TCairoTarget&) = delete;

  /// The target's drawing (TVectorTarget), text through the shared text layout.
  ///@{
  void Fill(const TVectorPath& path, const TVectorFill& fill) override;
  void Stroke(const TVectorPath& path, const TVectorStroke& stroke) override;
  void Text(const TVectorText& text) override;
  void PushClip(double x, double y, double w, double h) override;
  void PopClip() override;
  bool Ok() const override;
  ///@}

 private:
  void SetPath(const TVectorPath& path);
  /// Fills the current path (kept) with the pattern's squares; false when it is too large.
  bool FillWithSquares(const TBrushPattern& pattern, bool wholePixelRect);
  cairo_pattern_t* PatternFor(const std::shared_ptr<const TBrushPattern>& pattern);

  cairo_t* Cr_;
  TTileKind Tiles_;
  int ClipDepth_ = 0;
  /// The repeating fill made for each brush pattern used so far.
  struct TTile {
    std::shared_ptr<const TBrushPattern> Key;
    cairo_pattern_t* Pattern;
  };
  std::vector<TTile> Cache_;
};
