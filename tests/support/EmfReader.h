/*
 * Parses a byte vector at construction and from then on only answers questions about it. The walk
 * turns the bytes into records of type, size and offset; the header and EOF checks use these, then
 * a playback goes over the same records with a table of live objects, a current state and a stack
 * of saved states. Each accepted drawing or text record copies the attributes in force at that
 * moment, so a later deletion or selection does not change the results. Broken rules are collected
 * as text instead of thrown, and one fault can give several messages.
 */
#pragma once
// An independent structural reader of enhanced metafiles for the tests. It walks the file by
// record sizes, checks the header against what the file holds, and plays the object and clip
// records back like a device context would, listing every rule a player relies on that the
// file breaks. It also collects the texts and shapes with the objects in force, so tests can
// ask what a player would draw. It knows nothing of the recorder's code.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace emf {

// The corners are kept as given, without sorting: the box of a LINETO runs from its start to its
// end, so Right may be smaller than Left.
struct Rect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Point {
  std::int32_t X = 0, Y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Holds no payload. Fields are read from the file's bytes at Offset plus the field's place in the
// record, so a Record means something only together with the File that made it.
struct Record {
  std::uint32_t Type = 0;
  std::uint32_t Size = 0;
  std::size_t Offset = 0;
};

// The default values, a solid black pen of width 0, are also what CurrentPen returns when the
// selected object is no longer alive. The style of a CREATEPEN is stored whole; that of an
// EXTCREATEPEN is cut to its low byte, and its bit 0x10000 becomes Geometric.
struct PenInfo {
  std::uint32_t Style = 0;  // low byte: PS_SOLID 0, PS_DASH 1, PS_DOT 2, PS_NULL 5
  std::int32_t Width = 0;
  std::uint32_t Color = 0;
  bool Geometric = false;
};

struct BrushInfo {
  std::uint32_t Style = 0;  // BS_SOLID 0, BS_NULL 1, BS_DIBPATTERNPT 6
  std::uint32_t Color = 0;
  std::int32_t PatternWidth = 0, PatternHeight = 0;
  // Filled only for a DIB pattern brush whose bitmap could be decoded. It has PatternWidth *
  // PatternHeight entries, row by row, and is empty otherwise.
  std::vector<std::uint32_t> Pattern;  // 0x00BBGGRR, top row first
};

struct FontInfo {
  std::int32_t Height = 0, Escapement = 0, Weight = 0;
  bool Italic = false, Underline = false, StrikeOut = false;
  std::u16string Face;
  // Set for a stock font, whose other fields then keep their defaults because the file does not
  // describe it.
  bool Stock = false;
};

struct Object {
  // Tells which one of the three members below is filled. It is also the index into
  // State::Selected, so the numbering here and the order of the defaults there must stay the same.
  std::uint32_t Kind = 0;  // 0 pen, 1 brush, 2 font
  PenInfo Pen;
  BrushInfo Brush;
  FontInfo Font;
};

struct Text {
  Point Reference;
  std::u16string Chars;
  // One advance for each UTF-16 unit of Chars, so a surrogate pair has two entries.
  std::vector<std::int32_t> Dx;
  FontInfo Font;
  std::uint32_t TextColor = 0;
  // The number of SAVEDC levels open at this record, not the number of rectangles in Clips: one
  // SAVEDC followed by two INTERSECTCLIPRECT gives depth 1 and two Clips.
  int ClipDepth = 0;
  std::vector<Rect> Clips;  // the INTERSECTCLIPRECT rectangles in force
};

struct Image {
  std::int32_t Width = 0, Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0x00BBGGRR, top row first
  std::uint16_t BitsPerPixel = 0;
};

// The pen and the brush are recorded for every shape, even where the record makes no use of one of
// them, such as the brush of a LINETO.
struct Shape {
  std::uint32_t Type = 0;
  // RECTANGLE, ELLIPSE, BITBLT and STRETCHDIBITS (x, y, x + cx, y + cy), LINETO (from, to);
  // the point records: their bounds field
  Rect Box;
  std::vector<Point> Points;  // POLYGON(16), POLYLINE(16); LINETO: from, to
  PenInfo Pen;
  BrushInfo Brush;
  Image Picture;  // STRETCHDIBITS: the image copied to Box
  int ClipDepth = 0;
  std::vector<Rect> Clips;  // the INTERSECTCLIPRECT rectangles in force
};

// A record type that Play has no case for is still walked and counted against nRecords, but it
// changes neither the state nor the results.
constexpr std::uint32_t EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_EOF = 14,
                        EMR_SETBKMODE = 18, EMR_SETWORLDTRANSFORM = 35, EMR_POLYLINE16 = 87,
                        EMR_SETTEXTCOLOR = 24, EMR_MOVETOEX = 27, EMR_INTERSECTCLIPRECT = 30,
                        EMR_SAVEDC = 33, EMR_RESTOREDC = 34, EMR_SELECTOBJECT = 37,
                        EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40,
                        EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_LINETO = 54, EMR_BITBLT = 76,
                        EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82,
                        EMR_EXTTEXTOUTW = 84, EMR_POLYGON16 = 86, EMR_CREATEDIBPATTERNBRUSHPT = 94,
                        EMR_EXTCREATEPEN = 95;

class File {
 public:
  // Parse runs in the constructor's body, after the default initializers of all members, so what
  // it stores in World_ or the counters is not reset afterwards.
  explicit File(std::vector<std::uint8_t> bytes) : Bytes_(std::move(bytes)) { Parse(); }

  // Every broken rule, in file order; empty for a sound file.
  const std::vector<std::string>& Problems() const { return Problems_; }
  // One problem per line, to be printed when an assertion fails.
  std::string ProblemText() const {
    std::string s;
    for (const auto& p : Problems_) s += p + "\n";
    return s;
  }

  const std::vector<Record>& Records() const { return Records_; }
  std::vector<Record> OfType(std::uint32_t type) const {
    std::vector<Record> out;
    for (const auto& r : Records_)
      if (r.Type == type) out.push_back(r);
    return out;
  }

  // The header is the first record, so its fields are read at fixed file offsets. Past the end of
  // the bytes the readers give 0, so these accessors can also be called on a file that was too
  // short to parse.
  Rect Bounds() const { return RectAt(8); }
  Rect Frame() const { return RectAt(24); }
  std::uint32_t HeaderBytes() const { return U32(48); }
  std::uint32_t HeaderRecords() const { return U32(52); }
  std::uint32_t HeaderHandles() const { return U16(56); }
  Point Device() const { return {I32(72), I32(76)}; }
  Point Millimeters() const { return {I32(80), I32(84)}; }
  Point Micrometers() const { return {I32(100), I32(104)}; }
  std::u16string Description() const {
    std::u16string s;
    const std::uint32_t n = U32(60), off = U32(64);
    // The size test in the loop ends the text at the end of the bytes if the header promises more
    // characters than there are.
    for (std::uint32_t i = 0; i < n && off + 2 * i + 2 <= Bytes_.size(); ++i)
      s.push_back(char16_t(U16(off + 2 * i)));
    return s;
  }

  const std::vector<Text>& Texts() const { return Texts_; }
  const std::vector<Shape>& Shapes() const { return Shapes_; }
  std::vector<Shape> ShapesOfType(std::uint32_t type) const {
    std::vector<Shape> out;
    for (const auto& s : Shapes_)
      if (s.Type == type) out.push_back(s);
    return out;
  }
  // How many objects were created in all, and the most that were alive at once.
  int Created() const { return Created_; }
  // Counts objects alive together, not table slots: creating, deleting and creating again at index
  // 1 gives a peak of 1 and a Created of 2.
  int PeakLive() const { return PeakLive_; }
  std::uint32_t MaxIndex() const { return MaxIndex_; }
  // Background mode the file sets last (0 if never).
  std::uint32_t LastBkMode() const { return LastBkMode_; }
  // The world transform's matrix (eM11, eM12, eM21, eM22, eDx, eDy) the file sets last;
  // the identity if it sets none.
  const std::vector<float>& WorldTransform() const { return World_; }

  // Metafiles are little-endian, and the value is put together byte by byte, so neither the host's
  // byte order nor the alignment of `at` matters. Each byte is widened to unsigned before the
  // shift, since shifting a promoted int by 24 could reach its sign bit. Bytes 20 45 4D 46 give
  // 0x464D4520.
  std::uint32_t U32(std::size_t at) const {
    if (at + 4 > Bytes_.size()) return 0;
    return std::uint32_t(Bytes_[at]) | std::uint32_t(Bytes_[at + 1]) << 8 |
           std::uint32_t(Bytes_[at + 2]) << 16 | std::uint32_t(Bytes_[at + 3]) << 24;
  }
  std::int32_t I32(std::size_t at) const { return std::int32_t(U32(at)); }
  std::uint16_t U16(std::size_t at) const {
    if (at + 2 > Bytes_.size()) return 0;
    return std::uint16_t(Bytes_[at] | Bytes_[at + 1] << 8);
  }
  float F32(std::size_t at) const {
    const std::uint32_t v = U32(at);
    float f;
    // Copies the bit pattern; reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(&f, &v, 4);
    return f;
  }
  Rect RectAt(std::size_t at) const { return {I32(at), I32(at + 4), I32(at + 8), I32(at + 12)}; }

 private:
  // What SAVEDC copies and RESTOREDC brings back. The background mode and the world transform are
  // kept outside it, so a RESTOREDC leaves the last values set for them.
  struct State {
    // The selection before any SELECTOBJECT, in the order of Object::Kind: stock pen 7 (black),
    // stock brush 0 (white) and a stock font. The high bit marks a stock object.
    std::uint32_t Selected[3] = {0x80000007, 0x80000000, 0x8000000D};
    std::uint32_t TextColor = 0;
    Point Position;
    std::vector<Rect> Clips;
  };

  void Problem(const Record& r, const std::string& what) {
    Problems_.push_back("record " + std::to_string(r.Type) + " at " + std::to_string(r.Offset) +
                        ": " + what);
  }

  void Parse() {
    // The fixed header fields end at byte 108, the last of them being the micrometre size at 100
    // and 104. A shorter file gets this one problem and no records.
    if (Bytes_.size() < 108) {
      Problems_.push_back("file shorter than a header");
      return;
    }
    std::size_t at = 0;
    while (at < Bytes_.size()) {
      if (at + 8 > Bytes_.size()) {
        Problems_.push_back("truncated record frame at " + std::to_string(at));
        break;
      }
      Record r{U32(at), U32(at + 4), at};
      // A size of at least 8 makes sure that the walk moves forward: a size of 0 would keep `at`
      // in place for ever. The upper limit keeps each stored record wholly inside the bytes.
      if (r.Size < 8 || r.Size % 4 != 0 || at + r.Size > Bytes_.size()) {
        Problems_.push_back("bad record size " + std::to_string(r.Size) + " at " +
                            std::to_string(at));
        break;
      }
      Records_.push_back(r);
      at += r.Size;
      // Stopping here leaves `at` short of the file size when bytes follow the EOF record, which
      // is how the next check finds them. A walk broken off by a bad frame or size ends up in the
      // same check.
      if (r.Type == EMR_EOF) break;
    }
    if (at != Bytes_.size()) Problems_.push_back("bytes after EOF or walk did not end at EOF");
    if (Records_.empty() || Records_.front().Type != EMR_HEADER)
      Problems_.push_back("first record is not the header");
    if (Records_.empty() || Records_.back().Type != EMR_EOF) {
      Problems_.push_back("last record is not EOF");
    } else {
      const Record& e = Records_.back();
      if (e.Size != 20) Problem(e, "EOF size is not 20");
      // The last four bytes of an EOF record repeat its size, so that a reader can find the record
      // from the end of the file.
      if (U32(Bytes_.size() - 4) != e.Size) Problem(e, "SizeLast differs from the EOF size");
      if (U32(e.Offset + 8) != U32(68)) Problem(e, "palette entries differ from the header");
    }
    // The checks above look only at the first and the last record; the count also finds a second
    // header in the middle.
    int headers = 0, eofs = 0;
    for (const auto& r : Records_) {
      headers += r.Type == EMR_HEADER;
      eofs += r.Type == EMR_EOF;
    }
    if (headers != 1 || eofs != 1) Problems_.push_back("not exactly one header and one EOF");
    if (U32(40) != 0x464D4520) Problems_.push_back("bad signature");
    if (U32(44) != 0x00010000) Problems_.push_back("bad version");
    if (HeaderBytes() != Bytes_.size()) Problems_.push_back("nBytes differs from the file size");
    if (HeaderRecords() != Records_.size())
      Problems_.push_back("nRecords differs from the records in the file");
    const Record& h = Records_.front();
    if (h.Size < 108) Problem(h, "header shorter than 108 bytes");
    // The description has to start after the fixed fields and end inside the header record. For
    // example, 10 UTF-16 units at offset 108 end at 128, so the header must be at least 128 bytes
    // long.
    if (U32(60) != 0 && (U32(64) < 108 || U32(64) + 2 * U32(60) > h.Size))
      Problem(h, "description outside the header record");
    const Rect b = Bounds(), f = Frame();
    // Bounds are inclusive, so equal edges are still one pixel wide and pass, while the frame must
    // have a real extent in both directions.
    if (b.Right < b.Left || b.Bottom < b.Top) Problems_.push_back("empty bounds");
    if (f.Right <= f.Left || f.Bottom <= f.Top) Problems_.push_back("empty frame");
    // Has to run before the handle check below, because playback is what fills MaxIndex_.
    Play();
    // Index 0 is reserved but counted in nHandles, so the count must be greater than the highest
    // index: objects up to index 3 need at least 4.
    if (MaxIndex_ >= HeaderHandles())
      Problems_.push_back("nHandles " + std::to_string(HeaderHandles()) +
                          " does not exceed the highest index " + std::to_string(MaxIndex_));
  }

  static bool IsStock(std::uint32_t v) { return (v & 0x80000000u) != 0; }

  // Only the low bits choose the case: 0x80000007 becomes 7, a solid black pen. Numbers 0 to 5
  // give brushes and 6 to 8 give pens; any higher number takes the default branch.
  Object StockObject(std::uint32_t v) const {
    Object o;
    switch (v & 0x7FFFFFFF) {
      case 0:
        o.Kind = 1, o.Brush = {0, 0xFFFFFF, 0, 0, {}};
        break;
      case 1:
        o.Kind = 1, o.Brush = {0, 0xC0C0C0, 0, 0, {}};
        break;
      case 2:
        o.Kind = 1, o.Brush = {0, 0x808080, 0, 0, {}};
        break;
      case 3:
        o.Kind = 1, o.Brush = {0, 0x404040, 0, 0, {}};
        break;
      case 4:
        o.Kind = 1, o.Brush = {0, 0x000000, 0, 0, {}};
        break;
      case 5:
        o.Kind = 1, o.Brush = {1, 0, 0, 0, {}};
        break;
      case 6:
        o.Kind = 0, o.Pen = {0, 0, 0xFFFFFF, false};
        break;
      case 7:
        o.Kind = 0, o.Pen = {0, 0, 0x000000, false};
        break;
      case 8:
        o.Kind = 0, o.Pen = {5, 0, 0, false};
        break;
      default:
        o.Kind = 2, o.Font.Stock = true;
        break;
    }
    return o;
  }

  // For a stock selector the pointer leads to Stock_, which the next stock lookup overwrites. The
  // callers therefore copy the member they need at once and do not keep the pointer. Null means
  // that no live object has this index.
  const Object* Lookup(std::uint32_t selector) {
    if (IsStock(selector)) {
      Stock_ = StockObject(selector);
      return &Stock_;
    }
    auto it = Live_.find(selector);
    return it == Live_.end() ? nullptr : &it->second;
  }

  PenInfo CurrentPen() {
    const Object* o = Lookup(S_.Selected[0]);
    return o ? o->Pen : PenInfo{};
  }
  BrushInfo CurrentBrush() {
    const Object* o = Lookup(S_.Selected[1]);
    return o ? o->Brush : BrushInfo{};
  }
  FontInfo CurrentFont() {
    const Object* o = Lookup(S_.Selected[2]);
    return o ? o->Font : FontInfo{};
  }

  // Shared by all records that create an object; each of them holds its index at offset 8. A
  // broken rule is reported, but the object is stored anyway, so later selections of that index
  // still resolve. Creating over a live index replaces the object and leaves the number of live
  // ones as it was.
  void Create(const Record& r, Object o) {
    const std::uint32_t index = U32(r.Offset + 8);
    if (index == 0) Problem(r, "object created at index 0");
    if (Live_.count(index)) Problem(r, "object created over a live one");
    Live_[index] = std::move(o);
    MaxIndex_ = std::max(MaxIndex_, index);
    ++Created_;
    PeakLive_ = std::max(PeakLive_, int(Live_.size()));
  }

  // The bitmap's offset fields start at 16 in this record. If decoding fails the brush keeps Style
  // 6 with size 0 and no pixels, and DecodeDib has already reported why.
  BrushInfo DecodePattern(const Record& r) {
    BrushInfo b;
    b.Style = 6;
    const Image image = DecodeDib(r, 16);
    b.PatternWidth = image.Width;
    b.PatternHeight = image.Height;
    b.Pattern = image.Pixels;
    return b;
  }

  // The bitmap whose offBmi, cbBmi, offBits and cbBits fields start at `fields` in the record.
  Image DecodeDib(const Record& r, std::size_t fields) {
    Image b;
    const std::size_t base = r.Offset;
    const std::uint32_t offBmi = U32(base + fields), cbBmi = U32(base + fields + 4),
                        offBits = U32(base + fields + 8), cbBits = U32(base + fields + 12);
    // The sums are made in 64 bits, since two 32-bit values near the maximum would wrap round and
    // seem to fit. Together with the row check further down, this keeps the pixel reads inside the
    // record.
    if (std::uint64_t(offBmi) + cbBmi > r.Size || std::uint64_t(offBits) + cbBits > r.Size ||
        cbBmi < 40) {
      Problem(r, "bitmap outside the record");
      return b;
    }
    const std::size_t bmi = base + offBmi;
    const std::int32_t w = I32(bmi + 4), h = I32(bmi + 8);
    const std::uint16_t bpp = U16(bmi + 14);
    // Height must be positive, which in a DIB means bottom-up rows; a negative one would mean
    // top-down, which the row arithmetic below does not handle.
    if (w <= 0 || h <= 0 || (bpp != 1 && bpp != 24)) {
      Problem(r, "unsupported bitmap");
      return b;
    }
    // DIB rows are padded to a multiple of 4 bytes. At 1 bit a width of 33 gives (33 + 31) / 32 *
    // 4 = 8 bytes; at 24 bits a width of 5 gives (15 + 3) / 4 * 4 = 16.
    const std::size_t rowBytes =
        bpp == 1 ? (std::size_t(w) + 31) / 32 * 4 : (std::size_t(w) * 3 + 3) / 4 * 4;
    if (rowBytes * std::size_t(h) > cbBits) {
      Problem(r, "bitmap bits shorter than the image");
      return b;
    }
    std::uint32_t palette[2] = {0, 0};
    if (bpp == 1) {
      // The 40-byte header is followed by two colours of 4 bytes each, hence 48.
      if (cbBmi < 48) {
        Problem(r, "1-bit bitmap without colour table");
        return b;
      }
      for (int i = 0; i < 2; ++i) {
        const std::size_t q = bmi + 40 + 4 * std::size_t(i);
        // Colour table entries are stored blue, green, red; red goes to the low byte to give
        // 0x00BBGGRR, as with the 24-bit pixels below.
        palette[i] = std::uint32_t(Bytes_[q + 2]) | std::uint32_t(Bytes_[q + 1]) << 8 |
                     std::uint32_t(Bytes_[q]) << 16;
      }
    }
    // Filled in only after all checks have passed, so a rejected bitmap comes back with size 0 and
    // no pixels.
    b.Width = w;
    b.Height = h;
    b.BitsPerPixel = bpp;
    b.Pixels.resize(std::size_t(w) * std::size_t(h));
    for (std::int32_t y = 0; y < h; ++y) {
      const std::size_t row = base + offBits + std::size_t(h - 1 - y) * rowBytes;  // bottom-up
      for (std::int32_t x = 0; x < w; ++x) {
        std::uint32_t c;
        if (bpp == 1) {
          // The leftmost pixel is the highest bit of its byte: x = 9 reads byte 1 of the row and
          // shifts it by 7 - 1 = 6.
          c = palette[(Bytes_[row + std::size_t(x) / 8] >> (7 - x % 8)) & 1];
        } else {
          const std::size_t p = row + std::size_t(x) * 3;
          c = std::uint32_t(Bytes_[p + 2]) | std::uint32_t(Bytes_[p + 1]) << 8 |
              std::uint32_t(Bytes_[p]) << 16;
        }
        b.Pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = c;
      }
    }
    return b;
  }

  void ExpectSize(const Record& r, std::uint32_t size) {
    if (r.Size != size)
      Problem(r, "size " + std::to_string(r.Size) + ", expected " + std::to_string(size));
  }

  // Takes pen, brush and clips from the state as it is now, so a case that also changes the state
  // must call this before the change if the shape depends on the old value.
  void AddShape(const Record& r, Rect box, std::vector<Point> points) {
    Shape s;
    s.Type = r.Type;
    s.Box = box;
    s.Points = std::move(points);
    s.Pen = CurrentPen();
    s.Brush = CurrentBrush();
    s.ClipDepth = int(Saved_.size());
    s.Clips = S_.Clips;
    Shapes_.push_back(std::move(s));
  }

  void Play() {
    for (const Record& r : Records_) {
      const std::size_t o = r.Offset;
      switch (r.Type) {
        case EMR_CREATEPEN: {
          ExpectSize(r, 28);
          Object ob;
          ob.Kind = 0;
          ob.Pen = {U32(o + 12), I32(o + 16), U32(o + 24), false};
          Create(r, ob);
          break;
        }
        case EMR_EXTCREATEPEN: {
          // The fixed part is 52 bytes, followed by 4 bytes for each entry of the dash array,
          // whose count stands at offset 48. Two entries make 60 bytes.
          if (r.Size < 52 || r.Size != 52 + 4 * U32(o + 48)) Problem(r, "bad EXTCREATEPEN size");
          Object ob;
          ob.Kind = 0;
          ob.Pen = {U32(o + 28) & 0xFF, I32(o + 32), U32(o + 40), (U32(o + 28) & 0x10000) != 0};
          Create(r, ob);
          break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
          ExpectSize(r, 24);
          Object ob;
          ob.Kind = 1;
          ob.Brush.Style = U32(o + 12);
          ob.Brush.Color = U32(o + 16);
          Create(r, ob);
          break;
        }
        case EMR_CREATEDIBPATTERNBRUSHPT: {
          Object ob;
          ob.Kind = 1;
          ob.Brush = DecodePattern(r);
          Create(r, ob);
          break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
          if (r.Size != 104 && r.Size != 332 && r.Size != 368) Problem(r, "bad font record size");
          Object ob;
          ob.Kind = 2;
          ob.Font.Height = I32(o + 12);
          ob.Font.Escapement = I32(o + 20);
          ob.Font.Weight = I32(o + 28);
          ob.Font.Italic = Bytes_[o + 32] != 0;
          ob.Font.Underline = Bytes_[o + 33] != 0;
          ob.Font.StrikeOut = Bytes_[o + 34] != 0;
          bool terminated = false;
          // The face name has room for 32 UTF-16 units including the terminator. Reading stops at
          // the first zero, so what follows it in the field is ignored.
          for (int i = 0; i < 32; ++i) {
            const char16_t c = char16_t(U16(o + 40 + 2 * std::size_t(i)));
            if (c == 0) {
              terminated = true;
              break;
            }
            ob.Font.Face.push_back(c);
          }
          if (!terminated) Problem(r, "face name without terminator");
          Create(r, ob);
          break;
        }
        case EMR_SELECTOBJECT: {
          ExpectSize(r, 12);
          const std::uint32_t v = U32(o + 8);
          if (IsStock(v)) {
            if ((v & 0x7FFFFFFF) > 0x13) Problem(r, "unknown stock object");
            // The record does not say what kind of object it selects; the kind comes from the
            // object itself and decides which of the three selections is replaced.
            S_.Selected[StockObject(v).Kind] = v;
          } else {
            auto it = Live_.find(v);
            if (it == Live_.end()) {
              // The earlier selection stays in force, so shapes that follow are recorded with the
              // old object.
              Problem(r, "selects object " + std::to_string(v) + " that does not exist");
            } else {
              S_.Selected[it->second.Kind] = v;
            }
          }
          break;
        }
        case EMR_DELETEOBJECT: {
          ExpectSize(r, 12);
          const std::uint32_t v = U32(o + 8);
          if (IsStock(v)) {
            Problem(r, "deletes a stock object");
            break;
          }
          if (!Live_.count(v)) {
            Problem(r, "deletes object " + std::to_string(v) + " that does not exist");
            break;
          }
          auto selected = [v](const State& s) {
            return s.Selected[0] == v || s.Selected[1] == v || s.Selected[2] == v;
          };
          // Reported, yet the object is erased all the same. Until something else is selected, the
          // lookup then finds nothing and shapes get the default pen or brush.
          if (selected(S_)) Problem(r, "deletes selected object " + std::to_string(v));
          // A saved state that selects the object would bring back a dead selection at its
          // RESTOREDC, even if the current state has already moved on to another object.
          for (const State& s : Saved_)
            if (selected(s))
              Problem(r, "deletes object " + std::to_string(v) + " that a saved state selects");
          Live_.erase(v);
          break;
        }
        case EMR_SAVEDC:
          ExpectSize(r, 8);
          Saved_.push_back(S_);
          break;
        case EMR_RESTOREDC: {
          ExpectSize(r, 12);
          const std::int32_t rel = I32(o + 8);
          // Only relative levels are accepted, from -1 for the latest SAVEDC down to minus the
          // number saved. Widening before the negation matters for the smallest 32-bit value,
          // which has no positive counterpart.
          if (rel >= 0 || std::size_t(-std::int64_t(rel)) > Saved_.size()) {
            Problem(r, "RESTOREDC without matching SAVEDC");
            break;
          }
          // Drops the levels that are skipped, then restores the one reached. With -1 nothing is
          // dropped; with -3 two states go, and the third becomes the current one and leaves the
          // stack as well.
          for (std::int32_t i = -1; i > rel; --i) Saved_.pop_back();
          S_ = Saved_.back();
          Saved_.pop_back();
          break;
        }
        case EMR_INTERSECTCLIPRECT:
          ExpectSize(r, 24);
          // Rectangles are collected, not intersected, so tests can see each one. RESTOREDC
          // removes those added since its SAVEDC, because the list is part of State.
          S_.Clips.push_back(RectAt(o + 8));
          break;
        case EMR_SETTEXTCOLOR:
          ExpectSize(r, 12);
          S_.TextColor = U32(o + 8);
          break;
        case EMR_SETBKMODE:
          ExpectSize(r, 12);
          LastBkMode_ = U32(o + 8);
          break;
        case EMR_MOVETOEX:
          ExpectSize(r, 16);
          S_.Position = {I32(o + 8), I32(o + 12)};
          break;
        case EMR_LINETO: {
          ExpectSize(r, 16);
          const Point to{I32(o + 8), I32(o + 12)};
          // The line starts at the current position, so the shape has to be added before the
          // position moves to the end point. A following LINETO then continues from there.
          AddShape(r, Rect{S_.Position.X, S_.Position.Y, to.X, to.Y}, {S_.Position, to});
          S_.Position = to;
          break;
        }
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
          ExpectSize(r, 24);
          AddShape(r, RectAt(o + 8), {});
          break;
        case EMR_BITBLT: {
          ExpectSize(r, 100);
          if (U32(o + 40) != 0x00F00021) Problem(r, "BITBLT that is not a PATCOPY");
          const std::int32_t x = I32(o + 24), y = I32(o + 28);
          // The record holds a corner and an extent. The sum is made in 64 bits so that one beyond
          // 32 bits shows: x = 2147483000 with a width of 1000 gives 2147484000, above the maximum
          // of 2147483647.
          const std::int64_t right = std::int64_t(x) + I32(o + 32);
          const std::int64_t bottom = std::int64_t(y) + I32(o + 36);
          if (right != std::int32_t(right) || bottom != std::int32_t(bottom))
            Problem(r, "BITBLT beyond the 32-bit coordinate range");
          AddShape(r, Rect{x, y, std::int32_t(right), std::int32_t(bottom)}, {});
          break;
        }
        case EMR_STRETCHDIBITS: {
          // Stops before any field is read, since the fixed fields reach up to byte 80. No shape
          // is added for such a record.
          if (r.Size < 80) {
            Problem(r, "STRETCHDIBITS shorter than its fixed fields");
            break;
          }
          if (U32(o + 68) != 0x00CC0020) Problem(r, "STRETCHDIBITS that is not a SRCCOPY");
          if (U32(o + 64) != 0) Problem(r, "STRETCHDIBITS without RGB colours");
          const std::int32_t x = I32(o + 24), y = I32(o + 28);
          const std::int64_t right = std::int64_t(x) + I32(o + 72);
          const std::int64_t bottom = std::int64_t(y) + I32(o + 76);
          if (right != std::int32_t(right) || bottom != std::int32_t(bottom))
            Problem(r, "STRETCHDIBITS beyond the 32-bit coordinate range");
          AddShape(r, Rect{x, y, std::int32_t(right), std::int32_t(bottom)}, {});
          Image image = DecodeDib(r, 48);
          // The source rectangle must start at 0, 0 and have the size of the bitmap. A bitmap that
          // could not be decoded has size 0, so it is usually reported here a second time.
          if (I32(o + 32) != 0 || I32(o + 36) != 0 || I32(o + 40) != image.Width ||
              I32(o + 44) != image.Height)
            Problem(r, "STRETCHDIBITS source is not the whole image");
          // The last shape is still the one added above, because DecodeDib adds none. The shape
          // stays in the list even if its picture is empty.
          Shapes_.back().Picture = std::move(image);
          break;
        }
        case EMR_SETWORLDTRANSFORM:
          ExpectSize(r, 32);
          World_.clear();
          // Six floats from offset 8 on, in the order eM11, eM12, eM21, eM22, eDx, eDy. A later
          // record replaces the matrix and is not multiplied with it.
          for (std::size_t i = 0; i < 6; ++i) World_.push_back(F32(o + 8 + 4 * i));
          break;
        case EMR_POLYGON16:
        case EMR_POLYGON:
        case EMR_POLYLINE16:
        case EMR_POLYLINE: {
          const std::uint32_t n = U32(o + 24);
          const std::uint32_t per = r.Type == EMR_POLYGON16 || r.Type == EMR_POLYLINE16 ? 4 : 8;
          // Points start at byte 28 and take 4 bytes in the 16-bit records and 8 in the others: a
          // triangle needs 40 bytes as POLYGON16 and 52 as POLYGON. On a mismatch no shape is
          // added.
          if (r.Size != 28 + ((per * n + 3) / 4) * 4) {
            Problem(r, "point count does not match the size");
            break;
          }
          std::vector<Point> pts;
          for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t p = o + 28 + per * i;
            if (per == 4) {
              // The conversion through int16_t keeps the sign: 0xFFFF becomes -1, not 65535.
              pts.push_back({std::int16_t(U16(p)), std::int16_t(U16(p + 2))});
            } else {
              pts.push_back({I32(p), I32(p + 4)});
            }
          }
          AddShape(r, RectAt(o + 8), std::move(pts));
          break;
        }
        case EMR_EXTTEXTOUTW: {
          const std::uint32_t n = U32(o + 44), offString = U32(o + 48), offDx = U32(o + 72);
          if (U32(o + 52) & 0x100) Problem(r, "ETO_NO_RECT set");
          if (offDx == 0) Problem(r, "text without character advances");
          // Both offsets count from the start of the record. A text whose characters or advances
          // run past the record's end is reported and left out of Texts().
          if (std::uint64_t(offString) + 2ull * n > r.Size ||
              std::uint64_t(offDx) + 4ull * n > r.Size) {
            Problem(r, "text or advances outside the record");
            break;
          }
          Text t;
          t.Reference = {I32(o + 36), I32(o + 40)};
          for (std::uint32_t i = 0; i < n; ++i) {
            t.Chars.push_back(char16_t(U16(o + offString + 2 * i)));
            t.Dx.push_back(I32(o + offDx + 4 * i));
          }
          t.Font = CurrentFont();
          t.TextColor = S_.TextColor;
          t.ClipDepth = int(Saved_.size());
          t.Clips = S_.Clips;
          Texts_.push_back(std::move(t));
          break;
        }
        case EMR_EOF:
          // An object still alive at the end was created without a matching delete. This check and
          // the one for open SAVEDC levels run only if the walk reached an EOF record.
          for (const auto& [index, object] : Live_)
            Problem(r, "object " + std::to_string(index) + " never deleted");
          if (!Saved_.empty()) Problem(r, "SAVEDC without RESTOREDC");
          break;
        default:
          break;
      }
    }
  }

  std::vector<std::uint8_t> Bytes_;
  std::vector<std::string> Problems_;
  std::vector<Record> Records_;
  std::map<std::uint32_t, Object> Live_;
  Object Stock_;
  State S_;
  std::vector<State> Saved_;
  std::vector<Text> Texts_;
  std::vector<Shape> Shapes_;
  int Created_ = 0;
  int PeakLive_ = 0;
  std::uint32_t MaxIndex_ = 0;
  std::uint32_t LastBkMode_ = 0;
  std::vector<float> World_ = {1, 0, 0, 1, 0, 0};
};

// UTF-16 to UTF-8, for readable assertions.
inline std::string ToUtf8(const std::u16string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    // Joins a high surrogate with the low one after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. A surrogate without its partner is not joined and goes through the three-byte
    // branch below.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      // Two bytes hold 5 and 6 bits: 0xE9 becomes C3 A9.
      out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)),
          out += char(0x80 | (c & 0x3F));
    } else {
      // Four bytes hold 3, 6, 6 and 6 bits: 0x1F600 becomes F0 9F 98 80.
      out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)),
          out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace emf
