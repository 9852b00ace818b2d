// PNG files of pictures: the snapshots' NAME.png, and reading them back in tests.
#pragma once

#include <optional>
#include <string>

#include "screen/model/pictures.h"

namespace screen {

// Writes a PNG; false (with errno set where it applies) when the file cannot
// be written or closed, and then no file of ours is left behind.
bool write_png(const std::string& path, const Image& image);
std::optional<Image> read_png(const std::string& path);

} // namespace screen
