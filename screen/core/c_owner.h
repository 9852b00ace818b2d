// Owners for the objects a C library makes and frees: a std::unique_ptr
// whose deleter is the library's own free (or unref) function, so that
// every object is freed once on every path and none can be copied.
#pragma once

#include <memory>

namespace screen::core {

template <auto Free>
struct FreeWith {
    template <class T>
    void operator()(T* p) const {
        if (p) Free(p);
    }
};

template <class T, auto Free>
using COwner = std::unique_ptr<T, FreeWith<Free>>;

} // namespace screen::core
