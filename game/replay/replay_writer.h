#pragma once

#include "game/file/file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class Controller;

// Writes the replay of one battle: the header (game version, random seed)
// at set-up, each player's input history when the battle ends. The file is
// written without a name (or, where the file system cannot do that, under
// "<name>.tmp") and put in place of the named file only when complete, so an
// earlier replay of that name survives a crash or a full disk, and a kill
// while recording leaves no temporary file behind.
class ReplayWriter {
public:
    ReplayWriter(const char16_t* name, uint32_t gameVersion, uint32_t seed);
    // A replay that was not finished is removed.
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Writes the controllers' streams in player order (null entries and
    // controllers without history write none), closes the file and puts it
    // in place. Only the first call writes. A file error is fatal and
    // leaves nothing under the name.
    void finish(std::span<const Controller* const> controllers);

    bool isPlaced() const { return placed_; }

private:
    // Closes and removes the temporary file.
    void discard();

    std::u16string name_;
    std::u16string temporary_; // empty while the file has no name
    std::optional<File> file_;
    bool finishing_ = false;
    bool placed_ = false;
};
