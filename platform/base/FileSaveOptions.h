#pragma once
/// @file
/// The options of the save routine (FileSave.h) and of grouped saves (FileSaveGroup.h).

/// How SaveFileAtomically may write a file.
struct TFileSaveOptions {
  /// A writable file in a folder that takes no new files cannot be replaced whole: by default
  /// such a save is refused, with a message that says why. When set, the file is
  /// rewritten in place instead, as a plain write would, after reserving its space; a crash
  /// or a kill while it is written can then leave it torn.
  bool AllowInPlace = false;
};
