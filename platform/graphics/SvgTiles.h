#pragma once
/// @file
/// Hatch tiles of an SVG document as vector shapes. Cairo writes the tile of a repeating image
/// fill as an embedded PNG, which SVG viewers smooth when they zoom in; a tile drawn as
/// rectangles stays crisp at any zoom in every viewer.

#include <string>
#include <string_view>

/// The document with every small embedded PNG image (up to 64 x 64 pixels, as cairo's SVG
/// surface writes it: `<image id=... width=... height=...
/// xlink:href="data:image/png;base64,..."/>`) replaced by a group of the same id holding one path
/// per colour, each pixel a unit square. Anything it does not recognise is left as it is.
std::string VectorizeImageTiles(std::string_view svg);
