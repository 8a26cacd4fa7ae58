#pragma once

#include "game/controller/controller.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class File;

// A player played back from a replay: one recorded frame per refresh. The
// records are read as the frames play them, a window at a time, so that the
// memory and time a replay takes follow the frames played, never what its
// count claims.
class ControllerReplay final : public Controller {
public:
    // Reads one player's stream header at the file's position (u32 kind, u32
    // count) and leaves the position after the stream's records, where the
    // next player's stream begins; the controller keeps the file to read its
    // records from. An unknown kind, or a count of records the file does not
    // hold, is fatal here: the latter with the error of reading the first
    // missing record.
    explicit ControllerReplay(std::shared_ptr<File> file);

    // Also lets go of the file.
    void release() override;
    ControllerType getType() const override { return ControllerType::Replay; }
    // Sets the flags of the next record, and for an analog stream the
    // values; a refresh past the last record is fatal.
    void refresh() override;

private:
    // Reads the records after the window's into it, as many as it holds.
    void refill();
    // Appends the record at the file's position to the window.
    void readRecord();

    std::shared_ptr<File> file_;
    HistoryKind kind_;
    uint64_t next_ = 0;   // where the first record not in the window begins
    uint32_t unread_ = 0; // records not yet in the window
    std::vector<uint64_t> masks_;
    std::vector<std::array<float, ControllerState::kInputCount>> values_; // analog streams only
    size_t cursor_ = 0; // the window's next record to play
};
