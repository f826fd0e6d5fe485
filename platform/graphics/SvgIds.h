#pragma once
/// @file
/// Stable element ids for SVG documents. Cairo names the groups and images of an SVG document
/// after process-wide surface counters ("surface1448", "image173"), so the same drawing made twice
/// gives different bytes; numbered in their order in the document, it gives the same ones.

#include <string>
#include <string_view>

/// Every id="surfaceN" / id="imageN" and its references ("#surfaceN", "#imageN") renumbered
/// from 1 in order of first appearance, per prefix. Anything else is left as it is.
std::string NumberSurfaceIds(std::string_view svg);
