#pragma once
/// @file
/// The process-wide table of GDI objects: the stock objects, and every pen, brush and font from
/// its creation to its deletion, with the number of device contexts that have it selected and
/// the contexts that used it (the only ones told of its deletion).
///
/// Threads: the table may be used from any number of threads at once. Its entries are split
/// into shards with a lock each, so that threads working with their own objects rarely wait
/// for each other; no call walks all objects or all contexts. An object may be created on one
/// thread and used or deleted on another, but using one object from two threads at the same
/// time, like using one device context from two threads, is the caller's to lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/GdiObject.h"

class TDeviceContext;

/// The stock objects: black and null pens, white, black and null brushes, the default font.
enum class TStockObject : std::uint8_t {
  BlackPen,
  NullPen,
  WhiteBrush,
  BlackBrush,
  NullBrush,
  DefaultFont
};
namespace plume::gdi {

/// Stock objects exist for the whole run of the program and are never deleted.
HGDIOBJ GetStockObject(TStockObject which);
/// Whether object is a stock object.
bool IsStockObject(HGDIOBJ object);
/// True for a stock object and for an object created and not yet deleted. Never dereferences
/// the handle, so a stale handle is safely reported as false.
bool IsGdiObject(HGDIOBJ object);

}  // namespace plume::gdi

/// How the table reaches a device context that used an object. The context clears Context
/// (under Lock) before it goes away, so a deletion notice, which holds Lock while it runs,
/// never reaches a context that is gone.
struct TObjectUserLink {
  /// A link to context.
  explicit TObjectUserLink(TDeviceContext* context) : Context(context) {}
  std::mutex Lock;  ///< held while a notice runs, and while the context clears Context
  std::atomic<TDeviceContext*> Context;  ///< the context, or nullptr once it is gone
};
/// The contexts that used an object.
using TObjectUsers = std::vector<std::shared_ptr<TObjectUserLink>>;

namespace plume::gdi {

/// Takes a new object into the table and returns its handle.
HGDIOBJ AddGdiObject(std::unique_ptr<TGdiObject> object);
/// Counts one more selection of the object and remembers `user` as one of its users. False,
/// counting nothing, for a null, stale or deleted handle. Stock objects are not counted.
bool AcquireGdiObject(HGDIOBJ object, const std::shared_ptr<TObjectUserLink>& user);
/// Undoes one AcquireGdiObject.
void ReleaseGdiObject(HGDIOBJ object);
/// Takes an object that no context has selected out of the table and hands it and its users
/// to the caller; nullptr (nothing changed) for a null, stock, unknown or selected object.
std::unique_ptr<TGdiObject> RemoveGdiObject(HGDIOBJ object, TObjectUsers& users);

}  // namespace plume::gdi
