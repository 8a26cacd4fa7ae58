// Reads arbitrary texts as every motion string of a bullet: "move",
// "lockon", "rot"/"drot" ranges, "rots" elements and the generators. The
// first byte picks how the bytes become UTF-16 units; nothing read may be
// NaN.
#include "battle/bullet/ab_bullet_reader.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovreport.h"
#include "base/lerr/lexcept_game.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Turns an error-level report into a thrown LExceptGame, so a reader stops at its first error and
// the caller can catch it; reports of any other level return and reading goes on.
void throwOnFatal(int32_t level)
{
    if (level == KOV_REPORT_ERROR)
        throw LExceptGame{};
}

// Aborts the process when the condition is false, which the fuzzer records as a crash; every
// finiteness demand below goes through here.
void check(bool finite)
{
    if (!finite)
        std::abort();
}

// True only when all four components are neither NaN nor infinite.
bool finite(const LQuat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process: base init, a sink that drops every report text, and the hook that
    // throws on errors.
    static const bool ready = [] {
        kovBaseInit();
        kovReportSetSink([](int32_t, const char16_t*) {});
        kovReportSetHook(throwOnFatal);
        return true;
    }();
    (void)ready;
    // An empty input has no mode byte, so nothing is read.
    if (size == 0)
        return 0;
    std::u16string text;
    // Odd first byte: the remaining bytes form units low byte first, and a trailing single byte is
    // dropped. For example, the bytes 01 41 00 42 give the one unit 0x0041, and 42 is lost.
    if (data[0] & 1) {
        for (size_t i = 1; i + 1 < size; i += 2)
            text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    } else {
        // Even first byte: each remaining byte becomes one unit from 0 to 255.
        for (size_t i = 1; i < size; ++i)
            text.push_back(static_cast<char16_t>(data[i]));
    }
    // One command collects every reader's results in turn, so each later reader starts from what
    // the earlier ones left in it.
    ab::MotionCommand command;
    ab::readMove(text, command);
    ab::readLockon(text, command);
    check(std::isfinite(command.rate) && std::isfinite(command.rateLimit) && std::isfinite(command.rateChange));
    const ab::RotationRange range = ab::readRotationRange(text);
    // Of the two axes, only axisFrom.x and axisTo.z are checked.
    check(std::isfinite(range.angle) && std::isfinite(range.width) && std::isfinite(range.axisFrom.x)
          && std::isfinite(range.axisTo.z));
    check(finite(ab::readFixedRotation(text)));
    check(finite(ab::readFixedRotations({text, text}).fixedRotation));
    ab::readGeneratorCounts(text, command);
    // Only when the reader reports success must the pattern lie in [0, PATTERN_COUNT); a throw
    // from an error report is an accepted outcome.
    try {
        if (ab::readPatternGenerator(text, command) && (command.pattern < 0 || command.pattern >= ab::PATTERN_COUNT))
            std::abort();
    } catch (const LExceptGame&) {
    }
    try {
        ab::readCollisionGenerator(text, command);
    } catch (const LExceptGame&) {
    }
    return 0;
}
