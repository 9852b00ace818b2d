// PNG files of pictures: the snapshots' NAME.png, and reading them back in tests.
#pragma once

#include <optional>
#include <string>

#include "screen/model/pictures.h"

namespace screen {

// The PNG file of a picture, in memory; none for a picture of no pixels.
std::optional<std::string> encode_png(const Image& image);
// Writes a PNG whole; false (with errno set) when the file cannot be
// written, and then no file of ours is left behind.
bool write_png(const std::string& path, const Image& image);
std::optional<Image> read_png(const std::string& path);

} // namespace screen
