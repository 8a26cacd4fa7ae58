#pragma once

#include <cstdint>

// The source index that nearest-neighbour stretching reads for each
// destination index i in turn: min(from - 1, floor((2 * from * i + to - 1) /
// (2 * to))), that is i * from / to rounded to nearest with an exact half
// rounding down, held at the last source index. Found by integer stepping;
// `from` is at least 1.
class DimgNearestStep {
public:
    DimgNearestStep(std::uint32_t to, std::uint32_t from)
        : step_(2 * std::int64_t{from}), back_(2 * std::int64_t{to}), last_(from - 1), error_(step_ - to)
    {
    }

    std::uint32_t Index() const { return index_; }

    // Moves on to the next destination index.
    void Next()
    {
        while (error_ > 0) {
            if (index_ < last_) {
                ++index_;
            }
            error_ -= back_;
        }
        error_ += step_;
    }

private:
    std::int64_t step_;
    std::int64_t back_;
    std::uint32_t last_;
    std::int64_t error_;
    std::uint32_t index_ = 0;
};
