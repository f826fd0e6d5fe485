#include "platform/graphics/Resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/SysUtils.h"

namespace {

struct TResourceRegistry {
  std::mutex Lock;
  // Keyed by type and upper-case name, so that names match regardless of letter case.
  std::map<std::pair<TResourceType, std::string>, std::span<const std::byte>> Entries;
};

TResourceRegistry& Registry() {
  // Function-local: modules register from their own static initialisers, in any order.
  static TResourceRegistry registry;
  return registry;
}

}  // namespace

void RegisterResource(TResourceType type, std::string_view name, std::span<const std::byte> data) {
  TResourceRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  registry.Entries[{type, UpperCase(name)}] = data;
}

std::span<const std::byte> FindResource(TResourceType type, std::string_view name) {
  TResourceRegistry& registry = Registry();
  std::lock_guard guard(registry.Lock);
  auto it = registry.Entries.find({type, UpperCase(name)});
  if (it == registry.Entries.end()) return {};
  return it->second;
}
