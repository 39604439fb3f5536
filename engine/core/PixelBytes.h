// The byte store of a picture's pixels. A picture is almost always written whole right after it is sized
// (read from a file, decoded, converted, resampled), so growing it leaves the new bytes as they are
// instead of zeroing them first: a full-screen picture is 8 MB of zeros nobody reads. Give the value
// when one is wanted: `assign(n, 0)`, `resize(n, 0)`.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine
{

/// An allocator whose value-less construction leaves the element unset (trivial types only).
template <typename T> struct LeftUnsetAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = LeftUnsetAllocator<U>;
    };
    LeftUnsetAllocator() = default;
    template <typename U> LeftUnsetAllocator(const LeftUnsetAllocator<U>&) noexcept {}

    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        std::allocator_traits<std::allocator<T>>::construct(*this, at, std::forward<Args>(args)...);
    }
};

/// Pixel bytes: `resize(n)` leaves new bytes unset; everything else is std::vector's.
using PixelBytes = std::vector<std::uint8_t, LeftUnsetAllocator<std::uint8_t>>;

} // namespace engine
