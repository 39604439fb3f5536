// Internal to the SDL audio device: a lock-free ring of stereo frames between one thread that writes
// (the audio worker decoding music) and one that reads (SDL's audio callback). Each side owns its own
// position; a position is published with release order after its frames are written or read, so that
// neither side ever waits on the other, allocates or takes a lock.
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

/// Stereo 16-bit frames passed from one writer thread to one reader thread.
class SampleRing
{
  public:
    /// Contiguous frames in the ring: interleaved left, right samples, owned by the ring.
    template <typename Sample> struct Span
    {
        Sample* samples = nullptr;
        /// Length in frames.
        size_t frames = 0;
    };

    /// A ring of `frames` frames (a power of two), allocated here and never again.
    explicit SampleRing(size_t frames) : samples_(2 * frames), mask_(frames - 1)
    {
        assert(frames > 0 && (frames & mask_) == 0);
    }

    /// Writer: the free frames from the write position to the ring's end or to unread frames.
    Span<std::int16_t> writable()
    {
        const size_t written = written_.load(std::memory_order_relaxed);
        const size_t free = capacity() - (written - read_.load(std::memory_order_acquire));
        const size_t at = written & mask_;
        return {&samples_[2 * at], std::min(free, capacity() - at)};
    }
    /// Writer: publishes `frames` frames written to writable().
    void commit(size_t frames)
    {
        written_.store(written_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    }
    /// Writer: no frames come after the ones committed.
    void close() { closed_.store(true, std::memory_order_release); }

    /// Reader: the unread frames from the read position to the ring's end.
    Span<const std::int16_t> readable() const
    {
        const size_t read = read_.load(std::memory_order_relaxed);
        const size_t ready = written_.load(std::memory_order_acquire) - read;
        const size_t at = read & mask_;
        return {&samples_[2 * at], std::min(ready, capacity() - at)};
    }
    /// Reader: frees `frames` frames read from readable().
    void consume(size_t frames)
    {
        read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    }
    /// Reader: whether the writer closed the ring; read before readable(), every frame it wrote is then seen.
    bool closed() const { return closed_.load(std::memory_order_acquire); }

    /// Frames the ring holds at most.
    size_t capacity() const { return mask_ + 1; }

  private:
    std::vector<std::int16_t> samples_;
    const size_t mask_;
    std::atomic<size_t> written_ = 0;
    std::atomic<size_t> read_ = 0;
    std::atomic<bool> closed_ = false;
};

} // namespace engine
