#pragma once
/// @file
/// PNG file bytes of a Cairo image surface, encoded in memory so that the caller decides where
/// they go (one atomic file save, a stream, a reply of a server).

#include <cstdint>
#include <vector>

/// Cairo's surface type, declared here so that the header needs no Cairo header.
typedef struct _cairo_surface cairo_surface_t;

/// Raises EFCreateError "Cannot encode PNG. REASON" when the surface is missing or failed.
std::vector<std::uint8_t> EncodePng(cairo_surface_t* surface);
