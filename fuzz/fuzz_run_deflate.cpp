// The PNG encoder's run compressor: any bytes, long runs made likely by the input's own
// choice, come back from zlib's inflater exactly, and never grow by more than stored blocks
// would make them; the same bytes handed out as a source, a window at a time, give the same
// stream.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "platform/graphics/RunDeflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput in(data, size);
  // Pieces of the input, each repeated into a run or copied as it stands, so that the fuzzer
  // reaches runs and matches far longer than its inputs.
  std::vector<std::uint8_t> plain;
  while (!in.Empty() && plain.size() < (std::size_t(1) << 20)) {
    const std::uint8_t kind = in.Byte();
    const std::string piece = in.String(64);
    const std::size_t repeats = kind < 128 ? 1 : std::size_t(in.Range(1, 4096));
    for (std::size_t k = 0; k < repeats && !piece.empty(); ++k) {
      plain.insert(plain.end(), piece.begin(), piece.end());
    }
  }
  std::vector<std::uint8_t> packed;
  plume::detail::RunDeflate(plain.data(), plain.size(), packed);
  // Stored blocks cost 5 bytes a 65535 and the zlib header and check 6; a coded block may win
  // by the compressor's reckoning while a byte longer than the stored one.
  if (packed.size() > plain.size() + 6 * (plain.size() / 65535 + 1) + 8) {
    FuzzFailure("the stream is larger than stored blocks");
  }
  struct TSource : plume::detail::TDeflateSource {
    const std::vector<std::uint8_t>* Bytes = nullptr;
    std::size_t Size() const override { return Bytes->size(); }
    void Read(std::size_t from, std::size_t n, std::uint8_t* out) override {
      if (from + n > Bytes->size()) FuzzFailure("a read past the end");
      std::memcpy(out, Bytes->data() + from, n);
    }
  } source;
  source.Bytes = &plain;
  std::vector<std::uint8_t> streamed;
  plume::detail::RunDeflate(source, streamed);
  if (streamed != packed) FuzzFailure("a source gives another stream than the bytes in memory");
  std::vector<std::uint8_t> back(plain.size() + 1);
  uLongf length = back.size();
  const int status = uncompress(back.data(), &length, packed.data(), packed.size());
  if (status != Z_OK) FuzzFailure("zlib cannot read the stream back: " + std::to_string(status));
  if (length != plain.size() ||
      (!plain.empty() && std::memcmp(back.data(), plain.data(), plain.size()) != 0)) {
    FuzzFailure("the stream reads back as other bytes");
  }
  return 0;
}
