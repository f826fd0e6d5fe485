// The run deflater's streams, read back by zlib: the same bytes for data of every shape that
// reaches its edges (run and match lengths at the limits, the window's end, blocks that split
// mid-byte, data that only stores). Data made as it is needed, read a window at a time, gives
// the stream of the same data in memory, byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/RunDeflate.h"
#include "tests/support/TestRandom.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The inflated bytes, or a description of zlib's complaint.
std::string Inflate(const TBytes& stream, std::size_t expected, TBytes& out) {
  out.assign(expected + 1, 0xEE);  // one more than expected: a longer result is seen
  uLongf size = uLongf(out.size());
  const int status = uncompress(out.data(), &size, stream.data(), uLong(stream.size()));
  out.resize(size);
  return status == Z_OK ? "" : "zlib status " + std::to_string(status);
}

TBytes Noise(std::size_t n, std::uint32_t seed) {
  test_support::TRandom random(seed);
  TBytes bytes(n);
  for (auto& b : bytes) b = std::uint8_t(random.Next(0, 255));
  return bytes;
}

// The bytes of a vector, handed out as a source; notes reads that run out of order or past the
// end (a read again must lie wholly before the stream's next byte).
class TVectorSource : public plume::detail::TDeflateSource {
 public:
  explicit TVectorSource(const TBytes& bytes) : Bytes_(bytes) {}
  std::size_t Size() const override { return Bytes_.size(); }
  void Read(std::size_t from, std::size_t n, std::uint8_t* out) override {
    if (from + n > Bytes_.size() || n == 0) {
      Faults_ += "read past the end or of nothing; ";
    } else if (from == Next_) {
      Next_ += n;
    } else if (from + n > Next_) {
      Faults_ += "read out of order at " + std::to_string(from) + "; ";
    } else {
      ++Rereads_;
    }
    std::copy_n(Bytes_.begin() + std::ptrdiff_t(std::min(from, Bytes_.size())),
                std::min(n, Bytes_.size() - std::min(from, Bytes_.size())), out);
  }
  std::string Faults() const {
    return Faults_ + (Next_ != Bytes_.size() ? "not every byte read" : "");
  }
  int Rereads() const { return Rereads_; }

 private:
  const TBytes& Bytes_;
  std::size_t Next_ = 0;
  std::string Faults_;
  int Rereads_ = 0;
};

}  // namespace

TEST(RunDeflate, InflatesToTheSameBytes) {
  const struct {
    const char* Label;
    std::function<TBytes()> Make;
  } cases[] = {
      {"nothing", [] { return TBytes{}; }},
      {"one byte", [] { return TBytes{7}; }},
      {"a run of each length about the longest match",
       [] {
         TBytes b;
         for (std::size_t n : {1, 2, 3, 4, 257, 258, 259, 516, 517}) {
           b.push_back(1);
           b.insert(b.end(), n, 0);
         }
         return b;
       }},
      {"a chart's rows: mostly zeros, short edges",
       [] {
         TBytes b;
         test_support::TRandom random(3);
         for (int row = 0; row < 600; ++row) {
           b.push_back(2);
           TBytes line(2400, 0);
           for (int k = 0; k < 12; ++k) line[std::size_t(random.Next(0, 2399))] = std::uint8_t(k);
           b.insert(b.end(), line.begin(), line.end());
         }
         return b;
       }},
      {"repeats at the window's end and just past it",
       [] {
         // `first` again 32768 bytes after its start: the farthest match; `second` again
         // 32769 bytes after its start: too far for one.
         const TBytes first = Noise(300, 5), second = Noise(300, 6);
         TBytes b(32768 + 301 + 300, 9);
         std::copy(first.begin(), first.end(), b.begin());
         std::copy(second.begin(), second.end(), b.begin() + 300);
         std::copy(first.begin(), first.end(), b.begin() + 32768);
         b[32768 + 300] = 4;
         std::copy(second.begin(), second.end(), b.begin() + 32768 + 301);
         return b;
       }},
      {"noise: stored, over several blocks", [] { return Noise(300000, 11); }},
      {"noise and runs in turn: blocks of both kinds, split at any bit",
       [] {
         TBytes b;
         for (int k = 0; k < 40; ++k) {
           const TBytes noise = Noise(std::size_t(5000 + 97 * k), std::uint32_t(k));
           b.insert(b.end(), noise.begin(), noise.end());
           b.insert(b.end(), std::size_t(3000 + k), std::uint8_t(k));
           for (int i = 0; i < 2000; ++i) b.push_back(std::uint8_t(i % 3 == 0 ? 0 : k));
         }
         return b;
       }},
      {"few symbols: a skewed alphabet with deep codes",
       [] {
         TBytes b;
         test_support::TRandom random(17);
         for (int i = 0; i < 200000; ++i) {
           // Byte k with a frequency of about 2^-k: Huffman codes past 15 bits unless limited.
           int k = 0;
           while (k < 24 && random.Next(0, 1) == 1) ++k;
           b.push_back(std::uint8_t(k * 10));
         }
         return b;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const TBytes data = c.Make();
    TBytes stream = {0xAB};  // appended to what is there
    plume::detail::RunDeflate(data.data(), data.size(), stream);
    ASSERT_EQ(stream[0], 0xAB);
    stream.erase(stream.begin());
    TBytes back;
    EXPECT_EQ(Inflate(stream, data.size(), back), "");
    EXPECT_TRUE(back == data);
    // Never much larger than the data: stored pieces cost five bytes in 65535.
    EXPECT_LE(stream.size(), data.size() + data.size() / 8000 + 64);
    TVectorSource source(data);
    TBytes streamed = {0xAB};
    plume::detail::RunDeflate(source, streamed);
    streamed.erase(streamed.begin());
    EXPECT_EQ(source.Faults(), "");
    EXPECT_TRUE(streamed == stream);
    if (std::string(c.Label).starts_with("noise:")) {
      EXPECT_GT(source.Rereads(), 0);  // its stored blocks reach back past the window
    }
  }
}

// Long runs cost a few bits per 258 bytes: a flat image stays small.
TEST(RunDeflate, RunsCompressToAFewBytes) {
  const TBytes zeros(1 << 20, 0);
  TBytes stream;
  plume::detail::RunDeflate(zeros.data(), zeros.size(), stream);
  EXPECT_LT(stream.size(), 1500u);
  TBytes back;
  EXPECT_EQ(Inflate(stream, zeros.size(), back), "");
  EXPECT_TRUE(back == zeros);
}
