#pragma once

#include "game/controller/controller_state.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class File;

// What a recording controller keeps of each frame, and the kind number its
// replay stream carries.
enum class HistoryKind : uint32_t {
    None = 0,
    Digital = 1,       // the flag mask
    DigitalAnalog = 2, // the flag mask and the 16 values
};

// A controller's frames in memory until the battle ends. Frames go into
// blocks of 600 records (10 seconds at 60 frames a second), one allocation
// per block, so appending is a constant-time store and a long battle never
// copies what it has recorded.
class InputHistory {
public:
    static constexpr uint32_t kBlockRecords = 600;

    // kind is Digital or DigitalAnalog.
    explicit InputHistory(HistoryKind kind) : kind_(kind) {}

    HistoryKind kind() const { return kind_; }
    uint32_t count() const;
    void append(const ControllerState& state);
    // The stream: u32 kind, u32 record count, then the records in frame
    // order (u64 flag mask, and for DigitalAnalog 16 x f32).
    void write(File& file) const;

    static size_t recordBytes(HistoryKind kind);

private:
    void writeRecords(File& file, const std::byte* block, uint32_t records) const;

    HistoryKind kind_;
    std::vector<std::unique_ptr<std::byte[]>> fullBlocks_;
    std::unique_ptr<std::byte[]> current_; // null until the first record of a block
    uint32_t used_ = 0;                    // records in the current block
};
