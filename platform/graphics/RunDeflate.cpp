#include "platform/graphics/RunDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

namespace plume::detail {
namespace {

constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kBlockTokens = std::size_t(1) << 16;  // tokens of one Huffman block
constexpr int kHashBits = 14;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxLengthCodeBits = 7;
constexpr int kLiteralSymbols = 286;
constexpr int kDistanceSymbols = 30;
constexpr int kLengthCodeSymbols = 19;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
// The order in which the code lengths of the code-length alphabet are stored.
constexpr std::array<std::uint8_t, kLengthCodeSymbols> kLengthCodeOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length symbol (0 for 257) of each match length 3 .. 258.
constexpr std::array<std::uint8_t, kMaxMatch + 1> kLengthSymbol = [] {
  std::array<std::uint8_t, kMaxMatch + 1> table{};
  for (std::size_t s = 0; s < kLengthBase.size(); ++s) {
    const std::size_t end = s + 1 < kLengthBase.size() ? kLengthBase[s + 1] : kMaxMatch + 1;
    for (std::size_t length = kLengthBase[s]; length < end; ++length) {
      table[length] = std::uint8_t(s);
    }
  }
  return table;
}();

int DistanceSymbol(std::uint32_t distance) {
  const std::uint32_t x = distance - 1;
  if (x < 4) return int(x);
  const int n = std::bit_width(x) - 1;
  return 2 * n + int((x >> (n - 1)) & 1);
}

int DistanceExtra(int symbol) {
  return symbol < 4 ? 0 : symbol / 2 - 1;
}

// A literal (Distance 0, the byte in Length) or a match of Length bytes Distance back.
struct TToken {
  std::uint16_t Length;
  std::uint16_t Distance;
};

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The number of the leading equal bytes of two differing words as they lie in memory.
std::size_t EqualBytes(std::uint64_t difference) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::size_t(std::countr_zero(difference)) / 8;
  } else {
    return std::size_t(std::countl_zero(difference)) / 8;
  }
}

// How many bytes at a and b agree, at most `limit`.
std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    const std::uint64_t difference = Load64(a + n) ^ Load64(b + n);
    if (difference != 0) return n + EqualBytes(difference);
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// How many bytes at p equal `value`, at most `limit`.
std::size_t RunLength(const std::uint8_t* p, std::uint8_t value, std::size_t limit) {
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  std::size_t n = 0;
  while (n + 32 <= limit &&
         ((Load64(p + n) ^ pattern) | (Load64(p + n + 8) ^ pattern) |
          (Load64(p + n + 16) ^ pattern) | (Load64(p + n + 24) ^ pattern)) == 0) {
    n += 32;
  }
  for (; n + 8 <= limit; n += 8) {
    const std::uint64_t difference = Load64(p + n) ^ pattern;
    if (difference != 0) return n + EqualBytes(difference);
  }
  while (n < limit && p[n] == value) ++n;
  return n;
}

// Code lengths of at most `limit` bits for the symbols of nonzero frequency (a Huffman code;
// when it comes out too deep, the frequencies are flattened and it is made again).
void HuffmanLengths(const std::uint32_t* frequency, int symbols, int limit, std::uint8_t* lengths) {
  std::array<std::uint32_t, kLiteralSymbols> weights{};
  std::copy(frequency, frequency + symbols, weights.begin());
  std::array<std::pair<std::uint32_t, int>, kLiteralSymbols> leaves;
  std::array<std::uint64_t, 2 * kLiteralSymbols> weight;
  std::array<int, 2 * kLiteralSymbols> parent, depth;
  for (;;) {
    int m = 0;
    for (int s = 0; s < symbols; ++s) {
      if (weights[std::size_t(s)] != 0) leaves[std::size_t(m++)] = {weights[std::size_t(s)], s};
    }
    std::fill(lengths, lengths + symbols, std::uint8_t(0));
    if (m == 1) {
      lengths[leaves[0].second] = 1;
      return;
    }
    std::sort(leaves.begin(), leaves.begin() + m);
    for (int i = 0; i < m; ++i) weight[std::size_t(i)] = leaves[std::size_t(i)].first;
    // Two queues: the sorted leaves, and the inner nodes as they are made (in rising weight).
    int leaf = 0, inner = m, next = m;
    const auto lightest = [&] {
      if (leaf < m && (inner == next || weight[std::size_t(leaf)] <= weight[std::size_t(inner)])) {
        return leaf++;
      }
      return inner++;
    };
    for (; next < 2 * m - 1; ++next) {
      const int a = lightest();
      const int b = lightest();
      weight[std::size_t(next)] = weight[std::size_t(a)] + weight[std::size_t(b)];
      parent[std::size_t(a)] = parent[std::size_t(b)] = next;
    }
    depth[std::size_t(2 * m - 2)] = 0;
    int deepest = 0;
    for (int node = 2 * m - 3; node >= 0; --node) {
      depth[std::size_t(node)] = depth[std::size_t(parent[std::size_t(node)])] + 1;
      if (node < m) deepest = std::max(deepest, depth[std::size_t(node)]);
    }
    if (deepest <= limit) {
      for (int i = 0; i < m; ++i) {
        lengths[leaves[std::size_t(i)].second] = std::uint8_t(depth[std::size_t(i)]);
      }
      return;
    }
    for (int s = 0; s < symbols; ++s) {
      std::uint32_t& w = weights[std::size_t(s)];
      if (w != 0) w = (w + 1) / 2;
    }
  }
}

// The canonical codes of the lengths, bit-reversed as deflate sends them (first bit lowest).
void CanonicalCodes(const std::uint8_t* lengths, int symbols, std::uint16_t* codes) {
  std::array<int, kMaxCodeBits + 1> count{};
  for (int s = 0; s < symbols; ++s) ++count[lengths[s]];
  count[0] = 0;
  std::array<std::uint32_t, kMaxCodeBits + 2> next{};
  std::uint32_t code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    code = (code + std::uint32_t(count[std::size_t(bits - 1)])) << 1;
    next[std::size_t(bits)] = code;
  }
  for (int s = 0; s < symbols; ++s) {
    const int bits = lengths[s];
    if (bits == 0) continue;
    const std::uint32_t c = next[std::size_t(bits)]++;
    std::uint32_t reversed = 0;
    for (int b = 0; b < bits; ++b) reversed |= ((c >> b) & 1u) << (bits - 1 - b);
    codes[s] = std::uint16_t(reversed);
  }
}

// Bits into a byte buffer sized beforehand, first bit lowest.
class TBitWriter {
 public:
  explicit TBitWriter(std::uint8_t* out) : Out_(out) {}
  void Put(std::uint32_t bits, int count) {
    Buffer_ |= std::uint64_t(bits) << Count_;
    Count_ += count;
    if (Count_ >= 32) {
      for (int i = 0; i < 4; ++i) *Out_++ = std::uint8_t(Buffer_ >> (8 * i));
      Buffer_ >>= 32;
      Count_ -= 32;
    }
  }
  // Pads with zero bits to the next byte boundary.
  void Align() {
    while (Count_ > 0) {
      *Out_++ = std::uint8_t(Buffer_);
      Buffer_ >>= 8;
      Count_ = std::max(0, Count_ - 8);
    }
    Buffer_ = 0;
  }
  void Bytes(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;  // data may be null then
    std::memcpy(Out_, data, size);
    Out_ += size;
  }
  // The next `size` bytes, for the caller to write (whole bytes only: after Align).
  std::uint8_t* Skip(std::size_t size) {
    std::uint8_t* at = Out_;
    Out_ += size;
    return at;
  }
  std::uint8_t* End() const { return Out_; }
  int Pending() const { return Count_; }

 private:
  std::uint8_t* Out_;
  std::uint64_t Buffer_ = 0;
  int Count_ = 0;
};

// One code length symbol of the block header: 0-15 a length, 16-18 a repeat with its count.
struct TLengthCode {
  std::uint8_t Symbol, Extra;
};

void AddRepeats(std::vector<TLengthCode>& codes, std::uint8_t value, int run) {
  if (value == 0) {
    for (; run >= 11; run -= std::min(run, 138)) {
      codes.push_back({18, std::uint8_t(std::min(run, 138) - 11)});
    }
    if (run >= 3) {
      codes.push_back({17, std::uint8_t(run - 3)});
      run = 0;
    }
  } else {
    codes.push_back({value, 0});
    --run;
    for (; run >= 3; run -= std::min(run, 6))
      codes.push_back({16, std::uint8_t(std::min(run, 6) - 3)});
  }
  for (; run > 0; --run) codes.push_back({value, 0});
}

// The deflater's buffers, kept for the thread's next stream, so that a batch of images does
// not fault in fresh pages for each one. Each is made at its full size when first needed;
// only what a stream uses is ever touched.
struct TScratch {
  std::unique_ptr<TToken[]> Tokens;        // kBlockTokens
  std::unique_ptr<std::uint8_t[]> Window;  // TRunDeflater::kWindowCapacity
  std::unique_ptr<std::uint32_t[]> Head;   // 1 << kHashBits, position + 1 of a 4-byte key
  bool Busy = false;                       // in use by a stream of this thread
};

TScratch& ThreadScratch() {
  thread_local TScratch scratch;
  return scratch;
}

class TRunDeflater {
 public:
  // Bytes in memory, looked at where they lie.
  TRunDeflater(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out)
      : Window_(data), Size_(size), End_(size), Out_(out) {
    Adler_ = libdeflate_adler32(1, data, size);
    Init();
  }
  // Bytes of a source, read into a window that slides over them.
  TRunDeflater(TDeflateSource& source, std::vector<std::uint8_t>& out)
      : Source_(&source), Size_(source.Size()), Out_(out) {
    Capacity_ = std::min(kWindowCapacity, Size_);
    Init();
    Window_ = Scratch_->Window.get();
  }

  ~TRunDeflater() { Scratch_->Busy = false; }
  TRunDeflater(const TRunDeflater&) = delete;
  TRunDeflater& operator=(const TRunDeflater&) = delete;

  std::uint32_t Adler() const { return Adler_; }

  void Run() {
    std::uint32_t* const head = Scratch_->Head.get();
    std::fill(head, head + (std::size_t(1) << kHashBits), 0u);
    std::size_t i = 0;
    while (i < Size_) {
      if (TokenCount_ >= kBlockTokens) Block(i, false);
      const std::size_t limit = std::min(kMaxMatch, Size_ - i);
      if (i + limit > End_) Slide(i);
      const std::uint8_t* p = At(i);
      if (i > 0 && p[0] == p[-1]) {
        // Most runs are longer than a match: the library's comparison sees that fastest.
        const std::size_t run =
            std::memcmp(p, p - 1, limit) == 0 ? limit : RunLength(p, p[-1], limit);
        if (run >= 3) {
          Match(run, 1);
          i += run;
          continue;
        }
      }
      if (limit >= 4) {
        const std::uint32_t key = Load32(p);
        std::uint32_t& slot = head[(key * 2654435761u) >> (32 - kHashBits)];
        const std::size_t candidate = slot;
        slot = std::uint32_t(i + 1);
        if (candidate != 0 && i - (candidate - 1) <= kWindow && Load32(At(candidate - 1)) == key) {
          const std::size_t from = candidate - 1;
          const std::size_t length = 4 + CommonLength(At(from) + 4, p + 4, limit - 4);
          Match(length, i - from);
          i += length;
          continue;
        }
      }
      Tokens_[TokenCount_++] = {p[0], 0};
      ++i;
    }
    Block(i, true);
  }

 private:
  std::span<const TToken> Tokens() const { return {Tokens_, TokenCount_}; }
  void Match(std::size_t length, std::size_t distance) {
    Tokens_[TokenCount_++] = {std::uint16_t(length), std::uint16_t(distance)};
  }

  // Writes the tokens so far as one block, covering the data up to `end`.
  void Block(std::size_t end, bool last) {
    std::array<std::uint32_t, kLiteralSymbols> literalFrequency{};
    std::array<std::uint32_t, kDistanceSymbols> distanceFrequency{};
    for (const TToken& t : Tokens()) {
      if (t.Distance == 0) {
        ++literalFrequency[t.Length];
      } else {
        ++literalFrequency[257u + kLengthSymbol[t.Length]];
        ++distanceFrequency[std::size_t(DistanceSymbol(t.Distance))];
      }
    }
    literalFrequency[256] = 1;
    // Two symbols at least in each code, so that both are complete prefix codes.
    literalFrequency[0] = std::max(literalFrequency[0], 1u);
    distanceFrequency[0] = std::max(distanceFrequency[0], 1u);
    distanceFrequency[1] = std::max(distanceFrequency[1], 1u);
    std::array<std::uint8_t, kLiteralSymbols + kDistanceSymbols> lengths{};
    std::uint8_t* literalLengths = lengths.data();
    std::uint8_t* distanceLengths = lengths.data() + kLiteralSymbols;
    HuffmanLengths(literalFrequency.data(), kLiteralSymbols, kMaxCodeBits, literalLengths);
    HuffmanLengths(distanceFrequency.data(), kDistanceSymbols, kMaxCodeBits, distanceLengths);
    int literals = kLiteralSymbols;
    while (literals > 257 && literalLengths[literals - 1] == 0) --literals;
    int distances = kDistanceSymbols;
    while (distances > 1 && distanceLengths[distances - 1] == 0) --distances;

    // The code lengths, run-length coded, and the code of that.
    std::array<std::uint8_t, kLiteralSymbols + kDistanceSymbols> sequence{};
    std::copy(literalLengths, literalLengths + literals, sequence.begin());
    std::copy(distanceLengths, distanceLengths + distances, sequence.begin() + literals);
    const int total = literals + distances;
    std::vector<TLengthCode> header;
    for (int i = 0; i < total;) {
      int run = 1;
      while (i + run < total && sequence[std::size_t(i + run)] == sequence[std::size_t(i)]) ++run;
      AddRepeats(header, sequence[std::size_t(i)], run);
      i += run;
    }
    std::array<std::uint32_t, kLengthCodeSymbols> headerFrequency{};
    for (const TLengthCode& c : header) ++headerFrequency[c.Symbol];
    // The code-length code must be complete too: a second symbol where only one is used.
    if (std::count(headerFrequency.begin(), headerFrequency.end(), 0u) == kLengthCodeSymbols - 1) {
      ++headerFrequency[headerFrequency[0] == 0 ? 0 : 1];
    }
    std::array<std::uint8_t, kLengthCodeSymbols> headerLengths{};
    HuffmanLengths(headerFrequency.data(), kLengthCodeSymbols, kMaxLengthCodeBits,
                   headerLengths.data());
    int stored = kLengthCodeSymbols;
    while (stored > 4 && headerLengths[kLengthCodeOrder[std::size_t(stored - 1)]] == 0) --stored;

    // The block's size in bits, against the same bytes stored as they are.
    static constexpr std::array<int, kLengthCodeSymbols> kRepeatBits = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    std::uint64_t bits = 3 + 5 + 5 + 4 + 3 * std::uint64_t(stored);
    for (const TLengthCode& c : header) bits += headerLengths[c.Symbol] + kRepeatBits[c.Symbol];
    for (int s = 0; s < kLiteralSymbols; ++s) {
      const int extra = s > 256 ? kLengthExtra[std::size_t(s - 257)] : 0;
      bits += std::uint64_t(literalFrequency[std::size_t(s)]) *
              std::uint64_t(literalLengths[s] + extra);
    }
    for (int s = 0; s < kDistanceSymbols; ++s) {
      bits += std::uint64_t(distanceFrequency[std::size_t(s)]) *
              std::uint64_t(distanceLengths[s] + DistanceExtra(s));
    }
    const std::size_t bytes = end - BlockStart_;
    // Each stored piece: its header bits, the padding to a byte and four bytes of length.
    const std::uint64_t storedBits = 8 * (std::uint64_t(bytes) + 6 * (bytes / 65535 + 1));

    const std::size_t at = Out_.size();
    Out_.resize(at + std::size_t(std::min(bits, storedBits) / 8) + 16 + 8);
    TBitWriter writer(Out_.data() + at);
    writer.Put(Pending_, PendingCount_);
    if (storedBits < bits) {
      for (std::size_t from = BlockStart_; from < end || from == BlockStart_;) {
        const std::size_t n = std::min<std::size_t>(65535, end - from);
        writer.Put(last && from + n == end ? 1 : 0, 1);
        writer.Put(0, 2);
        writer.Align();
        const std::uint8_t lengthBytes[4] = {std::uint8_t(n), std::uint8_t(n >> 8),
                                             std::uint8_t(~n), std::uint8_t(~n >> 8)};
        writer.Bytes(lengthBytes, 4);
        Input(from, n, writer.Skip(n));
        from += n;
        if (from == end) break;
      }
    } else {
      std::array<std::uint16_t, kLiteralSymbols + kDistanceSymbols> codes{};
      std::uint16_t* literalCodes = codes.data();
      std::uint16_t* distanceCodes = codes.data() + kLiteralSymbols;
      CanonicalCodes(literalLengths, kLiteralSymbols, literalCodes);
      CanonicalCodes(distanceLengths, kDistanceSymbols, distanceCodes);
      std::array<std::uint16_t, kLengthCodeSymbols> headerCodes{};
      CanonicalCodes(headerLengths.data(), kLengthCodeSymbols, headerCodes.data());
      writer.Put(last ? 1 : 0, 1);
      writer.Put(2, 2);  // dynamic Huffman codes
      writer.Put(std::uint32_t(literals - 257), 5);
      writer.Put(std::uint32_t(distances - 1), 5);
      writer.Put(std::uint32_t(stored - 4), 4);
      for (int i = 0; i < stored; ++i)
        writer.Put(headerLengths[kLengthCodeOrder[std::size_t(i)]], 3);
      for (const TLengthCode& c : header) {
        writer.Put(headerCodes[c.Symbol], headerLengths[c.Symbol]);
        if (c.Symbol >= 16) writer.Put(c.Extra, kRepeatBits[c.Symbol]);
      }
      for (const TToken& t : Tokens()) {
        if (t.Distance == 0) {
          writer.Put(literalCodes[t.Length], literalLengths[t.Length]);
          continue;
        }
        const int ls = kLengthSymbol[t.Length];
        writer.Put(literalCodes[257 + ls], literalLengths[257 + ls]);
        writer.Put(t.Length - kLengthBase[std::size_t(ls)], kLengthExtra[std::size_t(ls)]);
        const int ds = DistanceSymbol(t.Distance);
        writer.Put(distanceCodes[ds], distanceLengths[ds]);
        writer.Put(t.Distance - kDistanceBase[std::size_t(ds)], DistanceExtra(ds));
      }
      writer.Put(literalCodes[256], literalLengths[256]);
    }
    if (last) writer.Align();
    // Whole bytes stay in the output; the bits of a byte begun are carried to the next block.
    std::size_t written = std::size_t(writer.End() - Out_.data());
    Pending_ = 0;
    PendingCount_ = 0;
    if (writer.Pending() > 0) {
      // Flush the writer's partial word into bytes, keeping the last partial byte pending.
      const int pending = writer.Pending();
      writer.Align();
      written = std::size_t(writer.End() - Out_.data());
      PendingCount_ = pending % 8;
      if (PendingCount_ != 0) {
        --written;
        Pending_ = Out_[written];
      }
    }
    Out_.resize(written);
    TokenCount_ = 0;
    BlockStart_ = end;
  }

  void Init() {
    // The thread's buffers; a stream begun within another (none is) gets buffers of its own.
    TScratch& thread = ThreadScratch();
    if (thread.Busy) {
      Own_ = std::make_unique<TScratch>();
      Scratch_ = Own_.get();
    } else {
      Scratch_ = &thread;
    }
    // A block never holds more tokens than bytes, so the buffer is written without checks.
    if (!Scratch_->Tokens)
      Scratch_->Tokens = std::make_unique_for_overwrite<TToken[]>(kBlockTokens);
    if (!Scratch_->Head) {
      Scratch_->Head = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(1) << kHashBits);
    }
    if (Source_ != nullptr && !Scratch_->Window) {
      Scratch_->Window = std::make_unique_for_overwrite<std::uint8_t[]>(kWindowCapacity);
    }
    // Taken only once nothing can fail: the destructor, which gives them back, runs only for
    // a deflater that was made.
    Scratch_->Busy = true;
    Tokens_ = Scratch_->Tokens.get();
  }
  // Byte i of the input; within the window (the caller slides it first).
  const std::uint8_t* At(std::size_t i) const { return Window_ + (i - Base_); }
  // Moves the window on so that it holds the match window before `i` and a longest match from
  // `i` on (or all that is left), and reads what follows into the rest of it.
  void Slide(std::size_t i) {
    const std::size_t base = i > kWindow ? i - kWindow : 0;
    std::uint8_t* buffer = Scratch_->Window.get();
    std::memmove(buffer, At(base), End_ - base);
    Base_ = base;
    const std::size_t n = std::min(Capacity_ - (End_ - Base_), Size_ - End_);
    std::uint8_t* to = buffer + (End_ - Base_);
    Source_->Read(End_, n, to);
    Adler_ = libdeflate_adler32(Adler_, to, n);
    End_ += n;
  }
  // Input bytes [from, from + n) to `out`: from the window, or read again.
  void Input(std::size_t from, std::size_t n, std::uint8_t* out) const {
    if (n == 0) return;
    if (from >= Base_ && from + n <= End_) {
      std::memcpy(out, At(from), n);
    } else {
      Source_->Read(from, n, out);
    }
  }

  // The match window, a piece to read at a time, and a longest match.
  static constexpr std::size_t kWindowCapacity = kWindow + 65536 + kMaxMatch;

  TDeflateSource* Source_ = nullptr;
  std::unique_ptr<TScratch> Own_;  // buffers of its own, when the thread's are in use
  TScratch* Scratch_ = nullptr;
  const std::uint8_t* Window_ = nullptr;  // the input from byte Base_ on
  std::size_t Size_;
  std::size_t Capacity_ = 0;  // of the window, for a source
  std::size_t Base_ = 0;
  std::size_t End_ = 0;  // the end of the input in the window
  std::uint32_t Adler_ = 1;
  std::vector<std::uint8_t>& Out_;
  TToken* Tokens_ = nullptr;  // the scratch's
  std::size_t TokenCount_ = 0;
  std::size_t BlockStart_ = 0;
  std::uint32_t Pending_ = 0;  // the bits of the last byte begun, not yet in Out_
  int PendingCount_ = 0;
};

}  // namespace

namespace {

void Deflate(TRunDeflater&& deflater, std::vector<std::uint8_t>& out) {
  // After the header, as the deflater appends to `out`.
  deflater.Run();
  const std::uint32_t adler = deflater.Adler();
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(adler >> shift));
}

void PutHeader(std::vector<std::uint8_t>& out) {
  out.push_back(0x78);  // deflate, 32 KiB window
  out.push_back(0x01);  // fastest compression; the check bits make 0x7801 a multiple of 31
}

}  // namespace

void RunDeflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  PutHeader(out);
  Deflate(TRunDeflater(data, size, out), out);
}

void RunDeflate(TDeflateSource& source, std::vector<std::uint8_t>& out) {
  PutHeader(out);
  Deflate(TRunDeflater(source, out), out);
}

}  // namespace plume::detail
