#pragma once

#include "game/file/file.h"

#include <cstdint>
#include <span>
#include <string>

class Controller;

// Writes the replay of one battle: the header (game version, random seed)
// at set-up, each player's input history when the battle ends. The file is
// written without a name (or, where the file system cannot do that, under a
// temporary name of its own: File::createReplacement) and put in place of
// the named file only when complete, so an earlier replay of that name
// survives a crash or a full disk (and, on a file system with unnamed
// files, a kill while recording leaves no temporary file behind). A name
// that holds anything but a regular file, or that is longer than its
// folder's file system holds, is refused as the writer is made, before a
// frame is recorded.
class ReplayWriter {
public:
    ReplayWriter(const char16_t* name, uint32_t gameVersion, uint32_t seed);
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Writes the controllers' streams in player order (null entries and
    // controllers without history write none), closes the file and puts it
    // in place. Only the first call writes. A file error is fatal and
    // leaves nothing under the name.
    void finish(std::span<const Controller* const> controllers);

    bool isPlaced() const { return placed_; }

private:
    std::u16string name_;
    File file_; // a replay not finished leaves nothing as it closes
    bool finishing_ = false;
    bool placed_ = false;
};
