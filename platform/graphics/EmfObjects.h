#pragma once
/// @file
/// How pens, brushes and fonts are recorded in a metafile: the player's stock object that
/// draws like one (selected as that object and never created), and the EMR_CREATE* record of
/// every other one.
///
/// `units` is the number of logical units per pixel. At 1 objects are recorded as GDI records
/// them. Above 1 (a recording with sharp lines) pen widths and font sizes are scaled to the
/// logical unit, and every visible pen is geometric: readers draw cosmetic pens one logical
/// unit wide, and the stock pens are cosmetic.

#include <cstdint>

#include "platform/graphics/GdiObject.h"

namespace plume::emf {

class TRecordWriter;

/// A pattern the brush can really paint: a non-empty image whose pixel list matches its size.
bool UsablePattern(const TLogBrush& brush);
/// A brush without a usable pattern whose style paints nothing.
bool PaintsNothing(const TLogBrush& brush);

/// The player's stock pen or brush that draws exactly like the given one, or 0 when there is
/// none. Readers handle stock objects best (Inkscape fills a recorded BS_NULL brush solid
/// black), and a stock object needs no record of its own.
///@{
std::uint32_t StockPen(const TLogPen& pen);
std::uint32_t StockBrush(const TLogBrush& brush);
/// Fonts are always recorded: the player's stock fonts are not the platform's Arial.
std::uint32_t StockEquivalent(const TGdiObject& object, std::int32_t units = 1);
///@}
/// The stock object the player starts with for a kind (pen, brush, font: 0, 1, 2).
std::uint32_t DefaultStock(std::uint32_t kind);

/// The record that creates `object` at table index `index`.
void WriteCreate(TRecordWriter& out, std::uint32_t index, const TGdiObject& object,
                 std::int32_t units = 1);
/// EMR_CREATEBRUSHINDIRECT of a solid brush.
void WriteSolidBrush(TRecordWriter& out, std::uint32_t index, TColor color);

}  // namespace plume::emf
