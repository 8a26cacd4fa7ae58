// Reads rotation texts made of arbitrary bytes (each byte one UTF-16 unit,
// or pairs of bytes for the units beyond ASCII) and turns them into
// quaternions, which must stay finite.
#include "battle/script/ab_rotation_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i < size; ++i) {
        // 0xFF starts a unit of two more bytes.
        if (data[i] == 0xFF && i + 2 < size) {
            text += static_cast<char16_t>(data[i + 1] << 8 | data[i + 2]);
            i += 2;
        } else {
            text += static_cast<char16_t>(data[i]);
        }
    }
    const ab::RotationText read = ab::readRotationText(text.c_str());
    for (ab::AxisScaling scaling : {ab::AxisScaling::divide, ab::AxisScaling::reciprocal}) {
        const LQuat q = ab::rotationOfText(read, scaling);
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
            std::abort();
    }
    return 0;
}
