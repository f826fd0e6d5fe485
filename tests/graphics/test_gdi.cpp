// The Windows-style object calls on device contexts: creation, selection and deletion of
// pens, brushes and fonts, the stock objects and the background mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// A surface that remembers which objects it was told about.
class RecordingSurface : public TRasterSurface {
 public:
  // The size hardly matters, because the test that uses this class selects and deletes objects but
  // never draws.
  RecordingSurface() : TRasterSurface(4, 4) {}
  // Stores the id and not the reference, because the object is on its way out when this is called.
  // The ids can still be compared once it is gone.
  void ObjectDeleted(const TGdiObject& object) override { Deleted.push_back(object.Id()); }
  std::vector<std::uint64_t> Deleted;
};

// The first three checks compare handles, so they also need GetStockObject to return the same
// handle each time it is asked for the same stock object.
TEST(Gdi, ANewContextHasTheStockObjectsSelected) {
  TRasterSurface dc(4, 4);
  EXPECT_EQ(dc.SelectedObject(TGdiObjectKind::Pen), GetStockObject(TStockObject::BlackPen));
  EXPECT_EQ(dc.SelectedObject(TGdiObjectKind::Brush), GetStockObject(TStockObject::WhiteBrush));
  EXPECT_EQ(dc.SelectedObject(TGdiObjectKind::Font), GetStockObject(TStockObject::DefaultFont));
  EXPECT_EQ(dc.Pen(), (TLogPen{psSolid, 1, clBlack}));
  EXPECT_EQ(dc.Brush().Style, bsSolid);
  EXPECT_EQ(dc.Brush().Color, clWhite);
  EXPECT_EQ(dc.Font().Height, -11);
  EXPECT_EQ(dc.Font().FaceName, "Arial");
  EXPECT_EQ(dc.BkMode(), OPAQUE);
  EXPECT_EQ(dc.BkColor(), clWhite);
  EXPECT_EQ(dc.TextColor(), clBlack);
  EXPECT_EQ(GetStockObject(TStockObject::NullPen)->Pen().Style, psClear);
  EXPECT_EQ(GetStockObject(TStockObject::NullBrush)->Brush().Style, bsClear);
  EXPECT_EQ(GetStockObject(TStockObject::BlackBrush)->Brush().Color, clBlack);
}

TEST(Gdi, SelectObjectReturnsThePreviousObjectOfTheSameKind) {
  TRasterSurface dc(4, 4);
  struct Row {
    const char* Label;
    HGDIOBJ Object;
    TStockObject Stock;
  };
  // The three objects are created while the table is built, and the loop deletes each one at the
  // end of its own row.
  const Row rows[] = {
      {"pen", CreatePen(psDot, 1, clRed), TStockObject::BlackPen},
      {"brush", CreateBrushIndirect(TLogBrush{bsSolid, clBlue, nullptr}), TStockObject::WhiteBrush},
      {"font", CreateFont(-20, 0, 0, 0, FW_BOLD, 1, 0, 0, 1, 0, 0, 0, 0, "Arial"),
       TStockObject::DefaultFont},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    // Each row is a round trip. Selecting the new object hands back the stock one, and selecting
    // the stock one hands back the new object. That second step must come before DeleteObject,
    // which refuses an object that is still selected.
    EXPECT_EQ(SelectObject(&dc, row.Object), GetStockObject(row.Stock));
    EXPECT_EQ(dc.SelectedObject(row.Object->Kind()), row.Object);
    EXPECT_EQ(SelectObject(&dc, GetStockObject(row.Stock)), row.Object);
    EXPECT_TRUE(DeleteObject(row.Object));
  }
  // Null is the failure result for a missing object as well as for a missing context.
  EXPECT_EQ(SelectObject(&dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(TStockObject::NullPen)), nullptr);
}

TEST(Gdi, DeleteObjectRefusesSelectedStockAndUnknownObjects) {
  TRasterSurface first(4, 4);
  // Held by pointer so that this context can be destroyed in the middle of the test, while the pen
  // lives on.
  auto second = std::make_unique<TRasterSurface>(4, 4);
  HPEN pen = CreatePen(psSolid, 3, clRed);
  SelectObject(second.get(), pen);
  EXPECT_FALSE(DeleteObject(pen)) << "selected in another live context";
  EXPECT_TRUE(IsGdiObject(pen));
  EXPECT_EQ(second->Pen().Width, 3) << "still usable";
  // Destroying the context gives up its selection, so the call that was refused above now succeeds
  // without the pen ever being deselected.
  second.reset();
  EXPECT_TRUE(DeleteObject(pen)) << "its context is gone";
  EXPECT_FALSE(IsGdiObject(pen));
  EXPECT_FALSE(DeleteObject(pen)) << "already deleted";

  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial");
  SelectObject(&first, font);
  EXPECT_FALSE(DeleteObject(font));
  // The other way to free an object for deletion: the context stays alive and another font takes
  // the place of this one.
  SelectObject(&first, GetStockObject(TStockObject::DefaultFont));
  EXPECT_TRUE(DeleteObject(font));

  // The null brush is not selected in the remaining context, which holds the white one, so its
  // refusal must come from being a stock object and not from being in use.
  for (TStockObject s :
       {TStockObject::BlackPen, TStockObject::NullBrush, TStockObject::DefaultFont}) {
    EXPECT_FALSE(DeleteObject(GetStockObject(s)));
    EXPECT_TRUE(IsGdiObject(GetStockObject(s)));
  }
  EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(Gdi, ADeletedObjectCannotBeSelected) {
  TRasterSurface dc(4, 4);
  HPEN pen = CreatePen(psSolid, 1, clRed);
  ASSERT_TRUE(DeleteObject(pen));
  // The handle is stale: selecting it fails without touching it.
  EXPECT_EQ(SelectObject(&dc, pen), nullptr);
  // The failed selection must leave the context as it was, with its initial pen still in place.
  EXPECT_EQ(dc.SelectedObject(TGdiObjectKind::Pen), GetStockObject(TStockObject::BlackPen));
}

TEST(Gdi, TheContextsThatUsedAnObjectHearOfItsDeletion) {
  RecordingSurface a, b, untouched;
  auto gone = std::make_unique<RecordingSurface>();
  HBRUSH brush = CreateBrushIndirect(TLogBrush{bsSolid, clRed, nullptr});
  // Read now, because the brush may not be dereferenced after DeleteObject has succeeded.
  const std::uint64_t id = brush->Id();
  // Each context selects the brush and lets go of it at once. Nothing holds it any more, so it can
  // be deleted, yet a and b must still be told: past use counts, not just current selection.
  for (RecordingSurface* dc : {&a, &b, gone.get()}) {
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(TStockObject::WhiteBrush));
  }
  // This context used the brush too but dies first. The deletion below must therefore skip it,
  // since notifying it would reach a destroyed surface.
  gone.reset();
  ASSERT_TRUE(DeleteObject(brush));
  // Comparing the whole vector also proves that the notice came exactly once.
  EXPECT_EQ(a.Deleted, std::vector<std::uint64_t>{id});
  EXPECT_EQ(b.Deleted, std::vector<std::uint64_t>{id});
  EXPECT_TRUE(untouched.Deleted.empty()) << "a context that never had the brush is left alone";
}

TEST(Gdi, SelectingTheSameObjectAgainKeepsItCountedOnce) {
  TRasterSurface dc(4, 4);
  HPEN pen = CreatePen(psSolid, 2, clRed);
  SelectObject(&dc, pen);
  // If this repeat were counted as a second selection, the single deselection below would leave a
  // count of one and DeleteObject would refuse the pen.
  SelectObject(&dc, pen);
  SelectObject(&dc, GetStockObject(TStockObject::BlackPen));
  EXPECT_TRUE(DeleteObject(pen)) << "deselected once, no longer selected anywhere";
}

// Both pens are alive together and have equal attributes, so an id has to belong to the object and
// cannot be derived from its contents.
TEST(Gdi, ObjectsHaveUniqueIds) {
  HPEN a = CreatePen(psSolid, 1, clRed);
  HPEN b = CreatePen(psSolid, 1, clRed);
  EXPECT_NE(a->Id(), b->Id());
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
}

TEST(Gdi, CreateFontKeepsEveryArgument) {
  HFONT f = CreateFont(-19, 3, 900, 450, FW_BOLD, 1, 1, 1, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_LH_ANGLES, ANTIALIASED_QUALITY, 4, "Times New Roman");
  // A reference into the font object, so every check through it has to run before f is deleted.
  const TLogFont& lf = f->Font();
  EXPECT_EQ(f->Kind(), TGdiObjectKind::Font);
  EXPECT_EQ(lf.Height, -19);
  EXPECT_EQ(lf.Width, 3);
  EXPECT_EQ(lf.Escapement, 900);
  EXPECT_EQ(lf.Orientation, 450);
  EXPECT_EQ(lf.Weight, FW_BOLD);
  EXPECT_TRUE(lf.Italic && lf.Underline && lf.StrikeOut);
  // From here the named constants passed above are checked against plain numbers, which pins their
  // values too: CLIP_LH_ANGLES, for example, must be 16.
  EXPECT_EQ(lf.CharSet, 1);
  EXPECT_EQ(lf.OutPrecision, 4);
  EXPECT_EQ(lf.ClipPrecision, 16);
  EXPECT_EQ(lf.Quality, 4);
  EXPECT_EQ(lf.PitchAndFamily, 4);
  EXPECT_EQ(lf.FaceName, "Times New Roman");
  HFONT plain = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial");
  EXPECT_FALSE(plain->Font().Italic || plain->Font().Underline || plain->Font().StrikeOut);
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_TRUE(DeleteObject(plain));
}

TEST(Gdi, BackgroundModeAndTextColourReturnTheirPreviousValues) {
  TRasterSurface dc(4, 4);
  // Each call's result is the value set by the one before it, so the order of these lines matters.
  EXPECT_EQ(SetBkMode(&dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(&dc, OPAQUE), TRANSPARENT);
  // Zero signals failure and cannot be mistaken for a previous mode, as the checks above return
  // OPAQUE or TRANSPARENT. The refused call leaves the mode at OPAQUE.
  EXPECT_EQ(SetBkMode(&dc, 77), 0) << "an unknown mode is refused";
  EXPECT_EQ(dc.BkMode(), OPAQUE);
  EXPECT_EQ(SetTextColor(&dc, clRed), clBlack);
  EXPECT_EQ(SetTextColor(&dc, clBlue), clRed);
  EXPECT_EQ(dc.SetBkColor(clYellow), clWhite);
  // Without a context the calls report failure through their return value, zero or false, instead
  // of crashing.
  EXPECT_EQ(SetBkMode(nullptr, OPAQUE), 0);
  EXPECT_FALSE(TextOut(nullptr, 0, 0, "x"));
  TRect r{0, 0, 10, 10};
  EXPECT_EQ(DrawText(nullptr, "x", r, DT_CALCRECT), 0);
}

TEST(Gdi, LineToMovesTheCurrentPosition) {
  TRasterSurface dc(20, 20);
  dc.MoveTo(3, 4);
  EXPECT_EQ(dc.CurrentPosition(), (TPoint{3, 4}));
  dc.LineTo(10, 4);
  EXPECT_EQ(dc.CurrentPosition(), (TPoint{10, 4}));
  // The line includes its start but not its end: on row 4 it covers x = 3 to 9, and pixel 10 stays
  // white although the current position is now there.
  EXPECT_EQ(dc.Pixel(3, 4), clBlack);
  EXPECT_EQ(dc.Pixel(10, 4), clWhite);
}

}  // namespace
