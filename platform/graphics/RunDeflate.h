#pragma once
// A zlib stream for data made mostly of long runs of one byte, such as a chart's PNG rows after
// the "Up" filter: nine tenths zeros, with short stretches of text and line edges between them.
//
// General compressors pay for every byte of a run (they index it for later matches); here a
// run costs a word comparison per eight bytes. Runs become matches at distance 1, the rest
// goes through a one-entry hash of four bytes for repeats up to 32 KiB back, and each piece of
// tokens gets a dynamic Huffman block of its own. The output is a standard zlib stream that
// any inflater reads back as the same bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plume::detail {

// Bytes to deflate that are made as they are needed (a PNG's filtered rows), so that they
// never need to be in memory all at once.
class TDeflateSource {
 public:
  virtual ~TDeflateSource() = default;
  // How many bytes there are.
  virtual std::size_t Size() const = 0;
  // Writes bytes [from, from + n) to `out`. The stream asks for each byte once, in order; a
  // block that is stored as it stands asks for its bytes again.
  virtual void Read(std::size_t from, std::size_t n, std::uint8_t* out) = 0;
};

// Appends the zlib stream of data[0 .. size) to `out`.
void RunDeflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);
// The same stream of the source's bytes, which are read a window of about 100 KiB at a time.
void RunDeflate(TDeflateSource& source, std::vector<std::uint8_t>& out);

}  // namespace plume::detail
