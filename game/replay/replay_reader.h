#pragma once

#include <cstdint>

class File;

// Opens a replay for playback (from disk) and reads its header: the game
// version, which must be this game's, and the battle's random seed, which
// is returned. The players' streams follow in player order, each read by a
// ControllerReplay made on the file in turn, which keeps it open while its
// frames are played.
uint32_t openReplay(File& file, const char16_t* name, uint32_t gameVersion);
