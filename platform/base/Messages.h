#pragma once
// Window messages the controls handle.

#include <cstdint>

constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;

struct TMessage {
  std::uint32_t Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
};

struct TWMSize : TMessage {
  std::int32_t Width = 0;  // new client width
  std::int32_t Height = 0;
};

struct TWMEraseBkgnd : TMessage {};
