/*
 * Each pen, brush and font is kept here under its own address, which doubles as its handle, from
 * AddGdiObject until RemoveGdiObject. AcquireGdiObject and ReleaseGdiObject move a selection count
 * between those two, and removal succeeds only when it is zero. Stock objects live in a separate
 * array outside the table, so the functions that are given a handle test for them before looking
 * it up.
 */
#include "platform/graphics/ObjectTable.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/graphics/NeverDestroyed.h"
#include "platform/graphics/ShardedTable.h"

namespace {

// Selections above zero makes RemoveGdiObject refuse the entry. Users outlasts the selections: a
// release lowers the count but leaves the link, so a context that merely used the object earlier
// is still listed.
struct TObjectEntry {
  std::unique_ptr<TGdiObject> Object;
  std::int64_t Selections = 0;
  TObjectUsers Users;
};

TShardedTable<TGdiObject, TObjectEntry>& Table() {
  static TNeverDestroyed<TShardedTable<TGdiObject, TObjectEntry>> table;
  return table.Get();
}

TLogPen MakePen(TPenStyle style, TColor color) {
  TLogPen pen;
  pen.Style = style;
  pen.Color = color;
  return pen;
}

TLogBrush MakeBrush(TBrushStyle style, TColor color) {
  TLogBrush brush;
  brush.Style = style;
  brush.Color = color;
  return brush;
}

// Same order as TStockObject. Never destroyed: contexts alive at exit may still refer to them.
struct TStockObjects {
  TGdiObject Objects[6] = {
      TGdiObject(MakePen(psSolid, clBlack)),   TGdiObject(MakePen(psClear, clBlack)),
      TGdiObject(MakeBrush(bsSolid, clWhite)), TGdiObject(MakeBrush(bsSolid, clBlack)),
      TGdiObject(MakeBrush(bsClear, clBlack)), TGdiObject(TLogFont{})};
};

TStockObjects& Stock() {
  static TNeverDestroyed<TStockObjects> stock;
  return stock.Get();
}

// A user is remembered once; links of contexts that are gone are dropped on the way, so that
// an object used by many short-lived contexts keeps a short list.
void AddUser(TObjectUsers& users, const std::shared_ptr<TObjectUserLink>& user) {
  // Links are compared by pointer, so a context is recognised only when it passes the same shared
  // link each time.
  if (std::find(users.begin(), users.end(), user) != users.end()) return;
  std::erase_if(users, [](const std::shared_ptr<TObjectUserLink>& link) {
    return link->Context.load(std::memory_order_acquire) == nullptr;
  });
  users.push_back(user);
}

}  // namespace

namespace plume::gdi {

HGDIOBJ GetStockObject(TStockObject which) {
  // The enumerator is the array index: BlackBrush has the value 3 and yields Objects[3], the solid
  // black brush. A value past the last element gives nullptr.
  const auto index = std::size_t(which);
  TStockObjects& stock = Stock();
  if (index >= std::size(stock.Objects)) return nullptr;
  return &stock.Objects[index];
}

bool IsStockObject(HGDIOBJ object) {
  if (object == nullptr) return false;
  const TStockObjects& stock = Stock();
  return std::any_of(std::begin(stock.Objects), std::end(stock.Objects),
                     [object](const TGdiObject& s) { return &s == object; });
}

bool IsGdiObject(HGDIOBJ object) {
  if (object == nullptr) return false;
  if (IsStockObject(object)) return true;
  return Table().With(object, [object](auto& map) { return map.contains(object); });
}

HGDIOBJ AddGdiObject(std::unique_ptr<TGdiObject> object) {
  // The address is read before the pointer moves into the entry; moving a unique_ptr leaves the
  // object in place, so the handle stays good.
  HGDIOBJ handle = object.get();
  Table().With(handle, [&](auto& map) {
    map.emplace(handle, TObjectEntry{std::move(object), 0, {}});
  });
  return handle;
}

bool AcquireGdiObject(HGDIOBJ object, const std::shared_ptr<TObjectUserLink>& user) {
  if (object == nullptr) return false;
  if (IsStockObject(object)) return true;
  return Table().With(object, [&](auto& map) {
    auto it = map.find(object);
    if (it == map.end()) return false;
    ++it->second.Selections;
    AddUser(it->second.Users, user);
    return true;
  });
}

void ReleaseGdiObject(HGDIOBJ object) {
  if (object == nullptr || IsStockObject(object)) return;
  Table().With(object, [object](auto& map) {
    auto it = map.find(object);
    // A surplus release is ignored, so the count cannot go negative and hide a later selection.
    if (it != map.end() && it->second.Selections > 0) --it->second.Selections;
  });
}

std::unique_ptr<TGdiObject> RemoveGdiObject(HGDIOBJ object, TObjectUsers& users) {
  if (object == nullptr || IsStockObject(object)) return nullptr;
  return Table().With(object, [&](auto& map) -> std::unique_ptr<TGdiObject> {
    auto it = map.find(object);
    if (it == map.end() || it->second.Selections > 0) return nullptr;
    // Object and users are moved out before the erase, which would otherwise destroy both.
    std::unique_ptr<TGdiObject> owned = std::move(it->second.Object);
    users = std::move(it->second.Users);
    map.erase(it);
    return owned;
  });
}

}  // namespace plume::gdi
