#pragma once

#include "game/controller/controller.h"

#include <array>
#include <cstdint>
#include <vector>

class File;

// A player played back from a replay: one recorded frame per refresh.
class ControllerReplay final : public Controller {
public:
    // Reads one player's stream from the file's position (u32 kind, u32
    // count, the records). An unknown kind, or a stream that ends early, is
    // fatal. Memory is taken only for records the file can hold.
    explicit ControllerReplay(File& file);

    void release() override;
    ControllerType getType() const override { return ControllerType::Replay; }
    // Sets the flags of the next record, and for an analog stream the
    // values; a refresh past the last record is fatal.
    void refresh() override;

private:
    HistoryKind kind_;
    std::vector<uint64_t> masks_;
    std::vector<std::array<float, ControllerState::kInputCount>> values_; // analog streams only
    size_t cursor_ = 0;
};
