// Base library: filling the sine and square-root lookup tables.

#include "base/dbtl/dmath.h"

#include <cmath>
#include <numbers>

namespace dbtl {

float DMathSinTable[5120];
std::uint32_t DMathSqrtTable[65536];

namespace {

std::uint32_t MantissaOfSqrt(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    // Roots of [1,4) lie in [1,2); only the mantissa is kept, and DMathFastSqrt supplies the
    // exponent.
    const float root = static_cast<float>(std::sqrt(static_cast<long double>(x)));
    std::uint32_t rootBits;
    std::memcpy(&rootBits, &root, sizeof rootBits);
    return rootBits & 0x7FFFFFu;
}

} // namespace

void DMathInitSinTable()
{
    for (int i = 0; i < 5120; ++i)
        DMathSinTable[i] = static_cast<float>(std::sin(i * 2 * std::numbers::pi_v<long double> / 4096));
    DMathInitSqrtTable();
}

void DMathInitSqrtTable()
{
    for (std::uint32_t m = 0; m < 32768; ++m) {
        // Exponent 127 ([1,2)) fills the upper half and exponent 128 ([2,4)) the lower, since the
        // index's top bit is the exponent's lowest; 4.0 reads entry 32768.
        DMathSqrtTable[32768 + m] = MantissaOfSqrt((m | 0x3F8000u) << 8);
        DMathSqrtTable[m] = MantissaOfSqrt((m | 0x400000u) << 8);
    }
}

} // namespace dbtl
