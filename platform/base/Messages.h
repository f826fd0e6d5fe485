#pragma once
/// @file
/// Window messages the controls handle.

#include <cstdint>

/// Message numbers: the client size changed, the window needs painting, the background needs
/// erasing.
///@{
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;
///@}

/// A window message as TWinControl::Dispatch receives it.
struct TMessage {
  std::uint32_t Msg = 0;     ///< the message number (WM_SIZE, WM_PAINT, WM_ERASEBKGND)
  std::intptr_t WParam = 0;  ///< first parameter
  std::intptr_t LParam = 0;  ///< second parameter
  std::intptr_t Result = 0;  ///< the handler's answer (1: erased)
};

/// WM_SIZE with the new client size in pixels.
struct TWMSize : TMessage {
  std::int32_t Width = 0;   ///< new client width
  std::int32_t Height = 0;  ///< new client height
};

/// WM_ERASEBKGND.
struct TWMEraseBkgnd : TMessage {};
