#include "platform/graphics/PngEncoder.h"

#include <cairo.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "platform/base/OutOfMemory.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/RunDeflate.h"

namespace {

// PNG file bytes of an ARGB32 or RGB24 image, written for speed at a size close to that of the
// best settings: 8-bit RGB (RGBA, not premultiplied, as Cairo's own writer takes the alpha out,
// only when an ARGB32 pixel is not opaque), each row filtered by its difference to the row
// above ("Up", which turns the long runs of a chart's plain areas and straight lines into
// zeros), deflated by the run deflater made for such rows (zlib at level 2 for images too
// large for it): many times faster than Cairo's writer, at about the size of a general
// compressor's fast levels. The rows are filtered as the deflater reads them, a window at a
// time, so that no copy of the image is made.
class TPngWriter {
 public:
  TPngWriter(const unsigned char* data, int stride, std::int32_t width, std::int32_t height,
             bool alpha)
      : Data_(data), Stride_(stride), Width_(width), Height_(height), Alpha_(alpha) {}

  std::vector<std::uint8_t> Encode() {
    // Images small enough for the run deflater are deflated as opaque RGB first (what a chart
    // is); a translucent pixel found on the way sends them to RGBA.
    std::vector<std::uint8_t>& compressed = Scratch();
    compressed.clear();
    const bool whole = FitsWhole(3);
    bool opaque = !Alpha_;
    if (whole) {
      TRows rows(*this, 3);
      plume::detail::RunDeflate(rows, compressed);
      opaque = rows.Opaque();
    } else if (!opaque) {
      opaque = Opaque();
    }
    const std::size_t channels = opaque ? 3 : 4;
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Out_.assign(std::begin(kSignature), std::end(kSignature));
    std::uint8_t header[13];
    PutBig32(header, std::uint32_t(Width_));
    PutBig32(header + 4, std::uint32_t(Height_));
    header[8] = 8;                             // bits per channel
    header[9] = opaque ? 2 : 6;                // RGB or RGBA
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    Chunk("IHDR", header, sizeof header);
    if (whole && opaque) {
      Idat(compressed);
    } else if (FitsWhole(channels)) {
      compressed.clear();
      TRows rows(*this, channels);
      plume::detail::RunDeflate(rows, compressed);
      Idat(compressed);
    } else {
      DeflateStreamed(channels);
    }
    Chunk("IEND", nullptr, 0);
    ReleaseScratch();
    return std::move(Out_);
  }

 private:
  static constexpr int kLevel = 2;                                // zlib's, for the streamed images
  static constexpr std::size_t kMaxChunk = std::size_t(1) << 20;  // bytes of IDAT per chunk
  // Filtered images up to this size go through the run deflater; larger ones through zlib.
  static constexpr std::size_t kMaxWhole = std::size_t(32) << 20;
  static constexpr std::size_t kKeptScratch = std::size_t(8) << 20;

  // The filtered rows as the run deflater reads them: each row's filter byte and its
  // difference to the row above, made when the deflater first reads into it (again when it
  // reads a stretch of it again). Opaque RGB rows note a pixel that is not opaque; from then
  // on they are left as zeros, as the image is deflated again as RGBA.
  class TRows : public plume::detail::TDeflateSource {
   public:
    TRows(const TPngWriter& image, std::size_t channels)
        : Image_(image),
          Channels_(channels),
          Line_(std::size_t(image.Width_) * channels),
          Row_(Line_ + 1) {
      if (channels == 4) {
        Previous_.resize(Line_);
        Current_.resize(Line_);
      }
    }
    std::size_t Size() const override { return Image_.FilteredSize(Channels_); }
    void Read(std::size_t from, std::size_t n, std::uint8_t* out) override {
      const std::size_t rowBytes = Line_ + 1;
      while (n > 0) {
        const std::size_t y = from / rowBytes;
        const std::size_t at = from % rowBytes;
        const std::size_t take = std::min(n, rowBytes - at);
        if (at == 0 && take == rowBytes) {
          Filter(std::int32_t(y), out);
        } else {
          if (RowY_ != std::int64_t(y)) {
            Filter(std::int32_t(y), Row_.data());
            RowY_ = std::int64_t(y);
          }
          std::memcpy(out, Row_.data() + at, take);
        }
        from += take;
        out += take;
        n -= take;
      }
    }
    // False when an opaque RGB image met a pixel that is not opaque.
    bool Opaque() const { return Opaque_; }

   private:
    void Filter(std::int32_t y, std::uint8_t* out) {
      *out++ = 2;  // Up
      if (Channels_ == 3) {
        if (!Opaque_) {
          std::memset(out, 0, Line_);
        } else if (Image_.FilterOpaqueRow(y, out) != 0xFF000000u && Image_.Alpha_) {
          Opaque_ = false;
        }
        return;
      }
      // The channels of the row above: kept from the row before, or made again.
      if (ChannelsY_ == std::int64_t(y) - 1) {
        Previous_.swap(Current_);
      } else if (y == 0) {
        std::fill(Previous_.begin(), Previous_.end(), std::uint8_t(0));
      } else {
        Image_.Channels(y - 1, 4, Previous_.data());
      }
      Image_.Channels(y, 4, Current_.data());
      ChannelsY_ = y;
      for (std::size_t i = 0; i < Line_; ++i) out[i] = std::uint8_t(Current_[i] - Previous_[i]);
    }

    const TPngWriter& Image_;
    std::size_t Channels_;
    std::size_t Line_;                              // channel bytes of a row
    std::vector<std::uint8_t> Row_;                 // the row read in part, filtered
    std::int64_t RowY_ = -1;                        // and which row that is
    std::vector<std::uint8_t> Previous_, Current_;  // channels of two rows with alpha
    std::int64_t ChannelsY_ = -1;                   // the row in Current_
    bool Opaque_ = true;
  };

  // The thread's buffer for the deflated rows is kept for the next image of a chart's usual
  // size, so that writing many charts does not fault in fresh pages for each one.
  static std::vector<std::uint8_t>& Scratch() {
    thread_local std::vector<std::uint8_t> compressed;
    return compressed;
  }
  static void ReleaseScratch() {
    std::vector<std::uint8_t>& compressed = Scratch();
    if (compressed.capacity() > kKeptScratch) std::vector<std::uint8_t>().swap(compressed);
  }

  static void PutBig32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
  }
  std::size_t FilteredSize(std::size_t channels) const {
    return std::size_t(Height_) * (std::size_t(Width_) * channels + 1);
  }
  bool FitsWhole(std::size_t channels) const {
    return std::size_t(Height_) <= kMaxWhole / (std::size_t(Width_) * channels + 1);
  }
  const std::uint32_t* RowPixels(std::int32_t y) const {
    return reinterpret_cast<const std::uint32_t*>(Data_ + std::ptrdiff_t(y) * Stride_);
  }
  bool Opaque() const {
    for (std::int32_t y = 0; y < Height_; ++y) {
      const std::uint32_t* row = RowPixels(y);
      std::uint32_t all = 0xFF000000u;
      for (std::int32_t x = 0; x < Width_; ++x) all &= row[x];
      if (all != 0xFF000000u) return false;
    }
    return true;
  }
  // The row's channel bytes as PNG stores them (alpha taken out as Cairo's PNG writer does).
  void Channels(std::int32_t y, std::size_t channels, std::uint8_t* out) const {
    const std::uint32_t* row = RowPixels(y);
    for (std::int32_t x = 0; x < Width_; ++x) {
      const std::uint32_t v = row[x];
      if (channels == 3) {
        out[0] = std::uint8_t(v >> 16);
        out[1] = std::uint8_t(v >> 8);
        out[2] = std::uint8_t(v);
        out += 3;
        continue;
      }
      const std::uint32_t a = v >> 24;
      const auto channel = [a](std::uint32_t c) {
        return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a);
      };
      out[0] = std::uint8_t(channel((v >> 16) & 0xFF));
      out[1] = std::uint8_t(channel((v >> 8) & 0xFF));
      out[2] = std::uint8_t(channel(v & 0xFF));
      out[3] = std::uint8_t(a);
      out += 4;
    }
  }
  void Chunk(const char* type, const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    PutBig32(head, std::uint32_t(size));
    std::memcpy(head + 4, type, 4);
    Out_.insert(Out_.end(), head, head + 8);
    if (size > 0) Out_.insert(Out_.end(), data, data + size);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (size > 0) crc = libdeflate_crc32(crc, data, size);
    std::uint8_t tail[4];
    PutBig32(tail, std::uint32_t(crc));
    Out_.insert(Out_.end(), tail, tail + 4);
  }
  // Rows y0 .. y0 + rows - 1, each as its filter byte and its difference to the row above.
  // `previous` holds the channels of the row above (zeros above the first) for the images
  // with alpha; opaque rows are taken straight from the pixels.
  void FilterRows(std::size_t channels, std::int32_t y0, std::int32_t rows,
                  std::vector<std::uint8_t>& previous, std::vector<std::uint8_t>& current,
                  std::uint8_t* out) const {
    const std::size_t line = std::size_t(Width_) * channels;
    for (std::int32_t y = y0; y < y0 + rows; ++y) {
      *out++ = 2;  // Up
      if (channels == 3) {
        FilterOpaqueRow(y, out);
      } else {
        Channels(y, channels, current.data());
        for (std::size_t i = 0; i < line; ++i) out[i] = std::uint8_t(current[i] - previous[i]);
        previous.swap(current);
      }
      out += line;
    }
  }
  // A chart's rows mostly repeat the row above, or most of its pixels: those become zeros
  // without a look at their channels. Returns the alpha bits of the pixels that differ from
  // the row above, and'ed together (those that repeat it were looked at there).
  std::uint32_t FilterOpaqueRow(std::int32_t y, std::uint8_t* out) const {
    const std::uint32_t* row = RowPixels(y);
    std::uint32_t alpha = 0xFF000000u;
    if (y == 0) {
      for (std::int32_t x = 0; x < Width_; ++x) alpha &= row[x];
      Channels(0, 3, out);
      return alpha;
    }
    const std::uint32_t* above = RowPixels(y - 1);
    const auto width = std::size_t(Width_);
    if (std::memcmp(row, above, width * sizeof *row) == 0) {
      std::memset(out, 0, 3 * width);  // one comparison, one fill
      return alpha;
    }
    std::size_t x = 0;
    while (x < width) {
      // Pixels equal to those above, eight or two at a time, then one by one.
      const std::size_t same = x;
      while (x + 8 <= width && ((Load64(row + x) ^ Load64(above + x)) |
                                (Load64(row + x + 2) ^ Load64(above + x + 2)) |
                                (Load64(row + x + 4) ^ Load64(above + x + 4)) |
                                (Load64(row + x + 6) ^ Load64(above + x + 6))) == 0) {
        x += 8;
      }
      while (x + 2 <= width && Load64(row + x) == Load64(above + x)) x += 2;
      while (x < width && row[x] == above[x]) ++x;
      std::memset(out + 3 * same, 0, 3 * (x - same));
      for (; x < width && row[x] != above[x]; ++x) {
        const std::uint32_t a = row[x], b = above[x];
        alpha &= a;
        std::uint8_t* o = out + 3 * x;
        o[0] = std::uint8_t((a >> 16) - (b >> 16));
        o[1] = std::uint8_t((a >> 8) - (b >> 8));
        o[2] = std::uint8_t(a - b);
      }
    }
    return alpha;
  }
  static std::uint64_t Load64(const std::uint32_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  // The deflated rows as IDAT chunks.
  void Idat(const std::vector<std::uint8_t>& compressed) {
    const std::size_t size = compressed.size();
    Out_.reserve(Out_.size() + size + (size / kMaxChunk + 2) * 12);
    for (std::size_t at = 0; at < size; at += kMaxChunk) {
      Chunk("IDAT", compressed.data() + at, std::min(kMaxChunk, size - at));
    }
  }
  // The filtered rows through zlib, a block of rows at a time.
  void DeflateStreamed(std::size_t channels) {
    z_stream z{};
    const int init = deflateInit(&z, kLevel);
    if (init == Z_MEM_ERROR) throw std::bad_alloc();
    if (init != Z_OK) Fail(z);
    const std::size_t line = std::size_t(Width_) * channels;
    std::vector<std::uint8_t> previous(line, 0), current(line), filtered;
    std::vector<std::uint8_t> compressed(kMaxChunk);
    const std::int32_t rowsPerBlock = std::max<std::int32_t>(1, std::int32_t(65536 / (line + 1)));
    filtered.resize(std::size_t(rowsPerBlock) * (line + 1));
    std::size_t pending = 0;  // bytes of `compressed` not yet written as a chunk
    const auto pump = [&](int flush) {
      do {
        z.next_out = compressed.data() + pending;
        z.avail_out = uInt(compressed.size() - pending);
        const int status = deflate(&z, flush);
        if (status == Z_STREAM_ERROR) Fail(z);
        pending = compressed.size() - z.avail_out;
        if (pending == compressed.size()) {
          Chunk("IDAT", compressed.data(), pending);
          pending = 0;
        }
      } while (z.avail_out == 0);
    };
    for (std::int32_t y0 = 0; y0 < Height_; y0 += rowsPerBlock) {
      const std::int32_t rows = std::min(rowsPerBlock, Height_ - y0);
      FilterRows(channels, y0, rows, previous, current, filtered.data());
      z.next_in = filtered.data();
      z.avail_in = uInt(std::size_t(rows) * (line + 1));
      pump(Z_NO_FLUSH);
    }
    pump(Z_FINISH);
    if (pending > 0) Chunk("IDAT", compressed.data(), pending);
    deflateEnd(&z);
  }
  [[noreturn]] static void Fail(z_stream& z) {
    const std::string reason = z.msg != nullptr ? z.msg : "out of memory";
    deflateEnd(&z);
    throw EFCreateError(Format("Cannot encode PNG. %s", reason.c_str()));
  }

  const unsigned char* Data_;
  int Stride_;
  std::int32_t Width_, Height_;
  bool Alpha_;
  std::vector<std::uint8_t> Out_;
};

// Images of other formats, through Cairo's writer.
std::vector<std::uint8_t> EncodeWithCairo(cairo_surface_t* surface) {
  std::vector<std::uint8_t> bytes;
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw EFCreateError(Format("Cannot encode PNG. %s", cairo_status_to_string(status)));
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(cairo_surface_t* surface) {
  if (surface == nullptr) {
    throw EFCreateError(
        Format("Cannot encode PNG. %s", cairo_status_to_string(CAIRO_STATUS_INVALID_SIZE)));
  }
  cairo_surface_flush(surface);
  const bool image = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                     cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
  const cairo_format_t format =
      image ? cairo_image_surface_get_format(surface) : CAIRO_FORMAT_INVALID;
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    return EncodeWithCairo(surface);  // also the one to report a failed surface
  }
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  if (width <= 0 || height <= 0) return EncodeWithCairo(surface);
  TPngWriter writer(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                    width, height, format == CAIRO_FORMAT_ARGB32);
  try {
    return writer.Encode();
  } catch (const std::bad_alloc&) {
    // The file is at most about the size of the pixels; that is what the buffers grow to.
    throw EOutOfMemory("the PNG encoding of " + SurfaceText("image", width, height),
                       std::uint64_t(width) * std::uint64_t(height) * 4);
  }
}
