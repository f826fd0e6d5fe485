// The SVG writer: strict XML whatever the names and texts, the elements screen readers and
// scripts look for, the same bytes for the same drawing, and bytes that stream to a sink.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/VectorSurface.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/Sanitized.h"

namespace fs = std::filesystem;
using externaltools::Installed;
using externaltools::Output;
using externaltools::Quoted;

namespace {

// Names and texts a document must carry safely: markup characters, quotes, controls XML
// cannot hold, invalid UTF-8 and a name that is nothing but punctuation.
const std::string kHostile = "a<b> & \"c\" 'd'\x01\x1F\xFF\xFE end";

void DrawParts(TCanvas& c) {
  TBitmap hatch;
  hatch.SetSize(4, 4);
  for (std::int32_t i = 0; i < 4; ++i) hatch.SetPixel(i, i, clBlack);
  TDeviceContext& dc = *c.Handle();
  dc.BeginGroup("Revenue 2026");
  c.Brush().SetBitmap(&hatch);
  c.Rectangle(2, 2, 30, 40);
  dc.EndGroup();
  dc.BeginGroup("Revenue 2026");  // the same caption again: its id is numbered on
  c.Brush().SetColor(clRed);
  c.Rectangle(32, 2, 60, 40);
  dc.EndGroup();
  dc.BeginGroup(kHostile);
  c.Handle()->BeginClip(TRect{0, 0, 40, 40});  // still open when the group ends
  c.Font().SetColor(clBlue);
  c.TextOut(4, 20, kHostile);
  dc.EndGroup();
  c.Handle()->EndClip();  // its clip ended with the group: closes nothing
  dc.BeginGroup("!?");
  c.MoveTo(0, 45);
  c.LineTo(60, 45);
  dc.EndGroup();
  dc.EndGroup();  // one too many: nothing
}

std::vector<std::uint8_t> Svg(const std::function<void(TCanvas&)>& draw,
                              TVectorDocument document = {}) {
  TVectorSurface surface(vfSvg, 400, 48, 1.0, std::move(document));
  {
    TCanvas canvas(&surface);
    draw(canvas);
  }
  return surface.Finish();
}

fs::path OutputDir() {
  fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "svg-writer";
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(SvgWriter, WritesStrictXmlWithTitlesGroupsPatternsAndText) {
  if (!Installed("python3")) GTEST_SKIP() << "python3 is not installed";
  TVectorDocument document;
  document.Title = "Sales " + kHostile;
  document.Description = "Two series\nof bars";
  const fs::path svg = OutputDir() / "parts.svg";
  externaltools::WriteFile(svg, Svg(DrawParts, document));
  // Parsed as strict XML (expat refuses any ill-formed byte); every element we look for, listed.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "n = '{http://www.w3.org/2000/svg}'\n"
      "r = E.parse(sys.argv[1]).getroot()\n"
      "print('role', r.get('role'), r.get('aria-labelledby'))\n"
      "print('title', repr(r.find(n + 'title').text))\n"
      "print('desc', repr(r.find(n + 'desc').text))\n"
      "for g in r.iter(n + 'g'):\n"
      "    if g.get('class'): print('group', g.get('id'), g.get('class'), "
      "repr(g.find(n + 'title').text))\n"
      "for p in r.iter(n + 'pattern'):\n"
      "    print('pattern', p.get('id'), p.get('width'), p.get('patternUnits'), "
      "len(list(p)))\n"
      "for t in r.iter(n + 'text'): print('text', repr(''.join(t.itertext())))\n";
  const std::string out = Output("python3 -c \"" + script + "\" " + Quoted(svg) + " 2>&1");
  // Python's repr of the hostile text once made valid UTF-8 (invalid bytes as U+FFFD) and
  // held to what XML can carry (no controls).
  const std::string shown = "a<b> & \"c\" \\'d\\'\xEF\xBF\xBD\xEF\xBF\xBD end";
  const std::string expected =
      "role img chart-title chart-desc\n"
      "title 'Sales " +
      shown +
      "'\n"
      "desc 'Two series\\nof bars'\n"
      "group series-Revenue-2026 series 'Revenue 2026'\n"
      "group series-Revenue-2026-2 series 'Revenue 2026'\n"
      "group series-a-b-c-d-\xEF\xBF\xBD\xEF\xBF\xBD-end series '" +
      shown +
      "'\n"
      "group series-unnamed series '!?'\n"
      "pattern hatch-1 4 userSpaceOnUse 2\n"
      "text '" +
      shown + "'\n";
  EXPECT_EQ(out, expected);
}

TEST(SvgWriter, TheSameDrawingGivesTheSameBytes) {
  const std::vector<std::uint8_t> first = Svg(DrawParts);
  EXPECT_EQ(Svg(DrawParts), first);
  const std::string text(first.begin(), first.end());
  EXPECT_EQ(text.find("<title id=\"chart-title\""), std::string::npos) << "no title given";
  EXPECT_EQ(text.find("aria-labelledby"), std::string::npos);
}

TEST(SvgWriter, BytesStreamToTheSinkWhileDrawing) {
  std::string received;
  std::size_t calls = 0;
  TVectorDocument document;
  document.SimplifyTolerance = 0;
  document.Sink = [&](std::string_view bytes) {
    received += bytes;
    ++calls;
    return true;
  };
  TVectorSurface surface(vfSvg, 64, 48, 1.0, std::move(document));
  TCanvas canvas(&surface);
  // Many separate shapes: far more than the writer's buffer holds.
  for (std::int32_t i = 0; i < 20000; ++i) canvas.Rectangle(i % 60, i % 40, i % 60 + 3, i % 40 + 5);
  const std::size_t beforeFinish = received.size();
  EXPECT_GT(calls, 5u) << "handed over in pieces while drawing";
  EXPECT_GT(beforeFinish, 0u);
  EXPECT_TRUE(surface.Finish().empty()) << "the bytes went to the sink";
  EXPECT_EQ(received.substr(received.size() - 7), "</svg>\n");
}

TEST(SvgWriter, ARefusingSinkFailsTheDocument) {
  for (const TVectorFormat format : {vfSvg, vfPdf, vfImage}) {
    SCOPED_TRACE(int(format));
    TVectorDocument document;
    document.Sink = [](std::string_view) { return false; };
    TVectorSurface surface(format, 64, 48, 1.0, std::move(document));
    {
      TCanvas canvas(&surface);
      canvas.Rectangle(1, 1, 30, 30);
    }
    EXPECT_THROW(surface.Finish(), EFCreateError);
  }
}

#ifndef PLUME_SANITIZED
namespace {

// The process's address space in bytes (the first field of /proc/self/statm, in pages).
std::uint64_t AddressSpace() {
  std::uint64_t pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%" SCNu64, &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

}  // namespace
#endif

// Two million line steps over 600 columns, as a dense series draws them, in a child process
// whose address space may grow by 64 MB at most (ulimit -v): SVG and PDF both complete, small.
TEST(SvgWriter, DenseLinesStayWithinAMemoryLimit) {
#ifdef PLUME_SANITIZED
  GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#else
  for (const TVectorFormat format : {vfSvg, vfPdf}) {
    SCOPED_TRACE(int(format));
    MeasureText(TLogFont{}, "0");  // fonts loaded before the limit is set
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{AddressSpace() + (64u << 20), AddressSpace() + (64u << 20)};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
      std::size_t bytes = 0;
      try {
        TVectorDocument document;
        document.Sink = [&](std::string_view b) {
          bytes += b.size();
          return true;
        };
        TVectorSurface surface(format, 800, 600, 1.0, std::move(document));
        TCanvas canvas(&surface);
        std::uint32_t noise = 1;
        canvas.MoveTo(100, 300);
        for (std::int32_t i = 0; i < 2000000; ++i) {
          noise = noise * 1664525u + 1013904223u;
          canvas.LineTo(100 + i / 3334, 200 + std::int32_t(noise >> 25));
        }
        surface.Finish();
      } catch (...) {
        _exit(2);
      }
      _exit(bytes > 0 && bytes < (1u << 20) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: failed, 3: no limit, 4: no or too many bytes";
  }
#endif
}
