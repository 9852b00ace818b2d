// Writing every byte to a descriptor: the one loop the backends share.
#pragma once

#include <string_view>

namespace screen::core {

// Writes all of `bytes` to `fd`, going on after a signal or a short write,
// and waiting for room when someone else made `fd` non-blocking. False,
// with errno set, when the descriptor fails (a closed terminal, a full disk).
bool write_all(int fd, std::string_view bytes);

} // namespace screen::core
