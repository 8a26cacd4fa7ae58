#pragma once

#include "battle/bullet/ab_bullet_defines.h"

#include "render/math/l3dmath.h"

#include <cstdint>
#include <string>
#include <vector>

// The texts of a motion's events ("move", "lockon", "rot", "drot", the
// generators) read into motion commands. The texts are blank-separated
// numbers and words; a number is read up to the first character that does
// not belong to it, and a text that runs out early leaves the rest at 0.
namespace ab {

enum class CommandKind : int32_t {
    move = 0,
    lockon = 1,
    rotate = 2,
    spin = 3,
    faceUp = 4,
    genRandom = 5,
    genSet = 6,
    genPattern = 7,
    genCollision = 8,
    none = 9,
};

// Lock-on words.
inline constexpr uint32_t LOCKON_CONTINUE = 0x1;
inline constexpr uint32_t LOCKON_XZ = 0x2;
inline constexpr uint32_t LOCKON_ROTX = 0x4;

// Collision generator axes.
enum class GeneratorAxis : int32_t { x = 0, y = 1, z = 2, xz = 3 };

inline constexpr int32_t PATTERN_COUNT = 5;

// A rotation drawn when its command runs: each axis component uniformly
// between the two axes, the angle uniformly over [angle, angle + width). A
// fixed rotation ("rots") draws nothing.
struct RotationRange {
    bool fixed = false;
    LQuat fixedRotation{0.0f, 0.0f, 0.0f, 1.0f};
    LVec3 axisFrom{};
    LVec3 axisTo{};
    float angle = 0.0f;
    float width = 0.0f;
};

struct MotionCommand {
    int32_t frame = 0;
    CommandKind kind = CommandKind::none;
    // move: units per frame.
    int32_t speed = 0;
    int32_t speedLimit = 0;
    int32_t speedChange = 0;
    // lockon: radians per frame, and LOCKON_ words.
    float rate = 0.0f;
    float rateLimit = 0.0f;
    float rateChange = 0.0f;
    uint32_t lockonFlags = 0;
    // rotate, spin.
    RotationRange rotation;
    // Generators: emissions, frames between them, the pattern (genPattern)
    // or the axis (genCollision), and whether the bullet ends when the
    // collision generator fires.
    int32_t interval = 0;
    int32_t count = 0;
    int32_t pattern = 0;
    GeneratorAxis axis = GeneratorAxis::x;
    bool exitOnCollision = false;
    std::vector<BulletMotionBind> binds;
};

// "move": speed, limit (default: the speed), change (default 0), world
// units per frame.
void readMove(const std::u16string& text, MotionCommand& command);
// "lockon": rate, limit (default: the rate), change (default 0) in degrees
// per frame, each further number only when the text goes on with one; then
// any of the words "continue", "xz", "rotx".
void readLockon(const std::u16string& text, MotionCommand& command);
// "rot" / "drot": axis x y z, angle, optionally a second axis and an angle
// width (degrees).
RotationRange readRotationRange(const std::u16string& text);
// One string of "rots" / "drots": axis x y z and an angle in degrees; the
// axis normalised (a zero axis gives the identity), the angle brought into
// [0, 2 pi].
LQuat readFixedRotation(const std::u16string& text);
// "rots" / "drots": the rotations composed in array order.
RotationRange readFixedRotations(const std::vector<std::u16string>& texts);
// "genRand" / "genSet": interval, count.
void readGeneratorCounts(const std::u16string& text, MotionCommand& command);
// "genPat": interval, count, "r1" to "r5". A missing or unknown word is a
// level-0 report naming the text; false then.
bool readPatternGenerator(const std::u16string& text, MotionCommand& command);
// "genColl": "x", "y", "z" or "xz", then optionally "exit". A missing or
// unknown word is a level-0 report naming the text; false then.
bool readCollisionGenerator(const std::u16string& text, MotionCommand& command);

// The commands of a motion's events, in event order: per event its move,
// lockon, rotation, spin, face-up and generator commands. Generators come
// only with binds.
std::vector<MotionCommand> readMotionCommands(const std::vector<BulletMotionEvent>& events);

} // namespace ab
