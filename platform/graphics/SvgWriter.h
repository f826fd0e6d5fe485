#pragma once
/// @file

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/VectorTarget.h"

/// Where a document's bytes go as they are written; false stops the writing (a write error).
using TByteSink = std::function<bool(std::string_view bytes)>;

/// Writes an SVG document element by element as the painter draws, in a small buffer handed to
/// a sink, so that memory does not grow with the drawing. One user unit (px) is one logical
/// pixel. Shapes become `<rect>`, `<ellipse>` and `<path>` elements, hatches `<pattern>`s of
/// unit squares anchored at the origin, clips `<clipPath>` rectangles, text `<text>` elements
/// (SvgText.h) and each group a `<g>` whose id and class name it. The document carries a
/// `<title>` and a `<desc>` and `role="img"` for screen readers. Ids are numbered within the
/// document, so the same drawing always gives the same bytes.
class TSvgWriter : public TVectorTarget {
 public:
  /// Writes the document's start: a page of width x height pixels, its title and description
  /// (either may be empty: its element is then left out).
  TSvgWriter(std::int32_t width, std::int32_t height, std::string_view title,
             std::string_view description, TByteSink sink);
  ~TSvgWriter() override;
  TSvgWriter(const TSvgWriter&) = delete;
  TSvgWriter& operator=(const TSvgWriter&) = delete;

  /// The target's drawing (TVectorTarget), written as elements.
  ///@{
  void Fill(const TVectorPath& path, const TVectorFill& fill) override;
  void Stroke(const TVectorPath& path, const TVectorStroke& stroke) override;
  void Text(const TVectorText& text) override;
  void PushClip(double x, double y, double w, double h) override;
  void PopClip() override;
  ///@}
  /// A `<g>` with the id "series-" and the name made an XML and CSS name (letters, digits,
  /// '-' and '_'; numbered on when taken), the class "series" and the name as its `<title>`.
  void BeginGroup(std::string_view name) override;
  void EndGroup() override;
  bool Ok() const override { return !Failed_; }

  /// Closes what is open and ends the document; later calls write nothing.
  void Finish();

 private:
  void AppendPathData(const TVectorPath& path);
  void AppendShape(const TVectorPath& path);
  void AppendFill(const TVectorFill& fill);
  void AppendStroke(const TVectorStroke& stroke);
  /// Writes the element held back, if any.
  void WritePending();
  /// The id of the pattern's `<pattern>`, written before its first use.
  std::size_t PatternId(const std::shared_ptr<const TBrushPattern>& pattern);
  void Flush();

  std::int32_t Width_;
  std::int32_t Height_;
  TByteSink Sink_;
  std::string Out_;
  bool Failed_ = false;
  bool Finished_ = false;
  /// The `<g>` elements open now: true for a clip's, false for a named group's.
  std::vector<bool> Open_;
  /// Clips closed by EndGroup before their PopClip came: those PopClips close nothing.
  std::size_t OrphanPops_ = 0;
  std::size_t Clips_ = 0;
  struct TPatternId {
    std::shared_ptr<const TBrushPattern> Pattern;
    std::size_t Id;
  };
  std::vector<TPatternId> Patterns_;
  std::set<std::string> GroupIds_;
  /// The last shape, held back so that the next one can join it: a stroke of the same path
  /// (or of a rectangle's inside edge, as outlined boxes draw) becomes the same element, and
  /// solid strokes in the same paint one path.
  enum TPendingKind : std::uint8_t { pkNone, pkFill, pkStroke };
  TPendingKind Pending_ = pkNone;
  TVectorPath PendingPath_;
  TVectorFill PendingFill_;
  TVectorStroke PendingStroke_;
};
