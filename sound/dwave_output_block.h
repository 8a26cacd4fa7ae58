#pragma once

#include "base/dbtl/rcptr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dbtl {

// The PCM of one decoding step (one MPEG frame, one ACM conversion), handed
// out in pieces of any size and refilled only when it is used up.
class DWaveOutputBlock {
public:
    void Alloc(std::uint32_t size)
    {
        block_.Alloc(size);
        size_ = size;
    }
    std::uint8_t* Get() { return block_.Get(); }
    std::uint32_t Size() const { return size_; }
    // The block holds `bytes` fresh bytes from its start.
    void Fill(std::uint32_t bytes)
    {
        offset_ = 0;
        available_ = bytes;
    }
    // Drops what was not handed out.
    void Empty() { Fill(0); }

    // Copies up to n bytes, asking `refill` for the next step whenever the
    // block is used up: it gives 1 when it filled the block, 0 when the data
    // has ended (the bytes copied so far are the result) and -1 when encoded
    // bytes could not be read (the result is -1).
    template <class Refill>
    std::int32_t Deliver(std::uint8_t* buffer, std::uint32_t n, Refill refill)
    {
        std::int32_t delivered = 0;
        for (;;) {
            const std::uint32_t m = std::min(n, available_);
            if (m > 0)
                std::memcpy(buffer + delivered, block_.Get() + offset_, m);
            n -= m;
            available_ -= m;
            offset_ += m;
            delivered += static_cast<std::int32_t>(m);
            if (n == 0)
                return delivered;
            const int refilled = refill();
            if (refilled < 0)
                return -1;
            if (refilled == 0)
                return delivered;
        }
    }

private:
    rcptr<std::uint8_t> block_;
    std::uint32_t size_ = 0;
    std::uint32_t available_ = 0;
    std::uint32_t offset_ = 0;
};

} // namespace dbtl
