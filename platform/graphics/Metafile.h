#pragma once
/// @file
/// Enhanced metafiles: TMetafile holds a finished recording; TMetafileCanvas records every
/// drawing call made on it as EMF records and completes its metafile when it is destroyed.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/FileSave.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/MetafileOptions.h"

/// A finished enhanced metafile (EMF) and its nominal size: what TPlumeChart::CreateMetafile
/// returns and a TMetafileCanvas fills.
class TMetafile : public TObject {
 public:
  TMetafile();
  ~TMetafile() override;

  /// Nominal size in pixels at 96 pixels per inch.
  ///@{
  std::int32_t Width() const { return Width_; }
  void SetWidth(std::int32_t width) { Width_ = width; }
  std::int32_t Height() const { return Height_; }
  void SetHeight(std::int32_t height) { Height_ = height; }
  ///@}
  /// Always true: only the enhanced format is written, and SetEnhanced changes nothing.
  ///@{
  bool Enhanced() const { return true; }
  void SetEnhanced(bool) {}  // only the enhanced format is written
  ///@}

  /// The complete file: header, records, EOF. Empty until a canvas has completed it; saving a
  /// metafile that was never drawn on writes a valid empty picture of its size.
  const std::vector<std::uint8_t>& Data() const { return Data_; }
  /// Replaces the file's bytes.
  void SetData(std::vector<std::uint8_t> data) { Data_ = std::move(data); }

  /// Writes the file through SaveFileAtomically, so a failed or killed save leaves an earlier
  /// file untouched. Raises EFCreateError "Cannot create file "NAME". ..." when the file cannot
  /// be created or written.
  void SaveToFile(const std::string& fileName, const TFileSaveOptions& options = {}) const;
  /// Raises EWriteError "Stream write error" when the stream fails.
  void SaveToStream(std::ostream& stream) const;

 private:
  std::int32_t Width_ = 0;
  std::int32_t Height_ = 0;
  std::vector<std::uint8_t> Data_;
};

class TEmfRecorder;

/// A canvas that records into a metafile: draw on it, then destroy it to complete the file.
class TMetafileCanvas : public TCanvas {
 public:
  /// Records into `metafile`, with the screen (96 pixels per inch) as reference device.
  explicit TMetafileCanvas(TMetafile& metafile);
  /// The same, recorded with the given options (MetafileOptions.h).
  TMetafileCanvas(TMetafile& metafile, const TMetafileOptions& options);
  /// Completes the recording and stores it in the metafile.
  ~TMetafileCanvas() override;

 protected:
  TDeviceContext* CreateHandle() override;

 private:
  TMetafile& Metafile_;
  std::unique_ptr<TEmfRecorder> Recorder_;
};
