#include "platform/graphics/Metafile.h"

#include <ostream>

#include "platform/base/FileSave.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/EmfRecorder.h"

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

static std::vector<std::uint8_t> FileBytes(const TMetafile& m) {
  if (!m.Data().empty()) return m.Data();
  return TEmfRecorder(m.Width(), m.Height()).Finish();
}

void TMetafile::SaveToFile(const std::string& fileName, const TFileSaveOptions& options) const {
  SaveFileAtomically(fileName, FileBytes(*this), options);
}

void TMetafile::SaveToStream(std::ostream& stream) const {
  const std::vector<std::uint8_t> bytes = FileBytes(*this);
  stream.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  if (!stream) throw EWriteError("Stream write error");
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile)
    : TMetafileCanvas(metafile, TMetafileOptions()) {}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, const TMetafileOptions& options)
    : TCanvas(nullptr),
      Metafile_(metafile),
      Recorder_(std::make_unique<TEmfRecorder>(metafile.Width(), metafile.Height(), options)) {}

TMetafileCanvas::~TMetafileCanvas() {
  // The canvas deletes its pens, brushes and fonts while the recorder still records, so the
  // recording releases them too; then the recording is completed.
  FreeHandle();
  try {
    Metafile_.SetData(Recorder_->Finish());
  } catch (...) {
    // Out of memory while completing: the metafile stays without a recording rather than
    // ending the program from a destructor.
  }
}

TDeviceContext* TMetafileCanvas::CreateHandle() {
  return Recorder_.get();
}
