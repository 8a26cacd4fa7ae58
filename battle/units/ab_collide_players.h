#pragma once

#include <cstdint>

namespace ab {

// A point of the ground plane (x, z) in units.
struct GroundPoint {
    int32_t x;
    int32_t z;

    friend bool operator==(const GroundPoint&, const GroundPoint&) = default;
};

// One player's sweep over a frame on the ground plane.
struct PlayerSweep {
    GroundPoint start;
    GroundPoint end;
    int32_t radius;
};

// The swept separation of the two players' circles. When they touch within
// the frame (or already overlap at its start) the placed points are where
// each stands at the contact, pushed 0.015 world units apart along the line
// between them, and the answer is true. Otherwise the answer is false and the
// placed points are left as they were. Needs the fast-math tables.
bool collidePlayers(const PlayerSweep& player0, const PlayerSweep& player1, GroundPoint& placed0,
                    GroundPoint& placed1);

} // namespace ab
