#pragma once

#include <vector>

namespace ab {

// The sound-effect groups a battle loads for the stage (and for a player),
// as the group-list loader takes them: entries of a name, a NUL and one
// 16-bit volume type, ended by an empty name. With E the sound-effect
// directory, S the stage directory's last component and P the player
// directory's: E"systemCommon" and E"system"S (type 1); with a player
// E"player"P"Common" and E"player"P S (1) and E"player"P"Voice" (2); with
// the stage flag E"stage"S (1). A component keeps at most 127 units.
std::vector<char16_t> makeSeGroupList(const char16_t* seDirectory, const char16_t* stageDirectory,
                                      const char16_t* playerDirectory, bool withStage);

} // namespace ab
