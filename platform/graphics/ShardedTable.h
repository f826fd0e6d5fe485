#pragma once
/// @file
/// A process-wide map keyed by address, split into shards with a lock each, so that threads
/// working on unrelated entries rarely wait for each other. Every access runs a function on
/// the key's shard while its lock is held; the function must not reach into the same table.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

template <class TKey, class TValue>
/// A map from key addresses to values in shards: see the file's description.
class TShardedTable {
 public:
  /// The map of one shard.
  using TMap = std::unordered_map<const TKey*, TValue>;

  /// Runs function(map) on the shard of key, under its lock, and returns what it returns.
  template <class TFunction>
  decltype(auto) With(const TKey* key, TFunction&& function) {
    TShard& shard = Shards_[ShardIndex(key)];
    std::lock_guard guard(shard.Lock);
    return function(shard.Map);
  }

 private:
  static constexpr std::size_t ShardCount = 64;

  static std::size_t ShardIndex(const TKey* key) {
    // Heap addresses share their low bits; a multiplicative hash spreads the others.
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    return std::size_t((std::uint64_t(bits) * 0x9E3779B97F4A7C15ull) >> 58);
  }

  /// One cache line each, so that threads on different shards do not share a line.
  struct alignas(64) TShard {
    std::mutex Lock;
    TMap Map;
  };
  TShard Shards_[ShardCount];
};
