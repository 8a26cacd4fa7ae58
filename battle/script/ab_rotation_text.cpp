#include "battle/script/ab_rotation_text.h"

#include "base/kov/kovtoken.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ab {

namespace {

constexpr float TWO_PI = 6.2831855f;
constexpr float RADIANS_PER_DEGREE = 0.017453292f;
// Beyond this many turns the angle is first reduced in one step, so that the
// turn-by-turn reduction ends.
constexpr float MANY_TURNS = 1024.0f * TWO_PI;
constexpr LQuat IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The characters of a number at `p`: [sign] digits [. digits] [exponent],
// the exponent only when digits follow its sign.
std::string numberText(const char16_t* p)
{
    std::string text;
    if (*p == u'+' || *p == u'-')
        text += static_cast<char>(*p++);
    while (isDigit(*p))
        text += static_cast<char>(*p++);
    if (*p == u'.') {
        text += '.';
        ++p;
        while (isDigit(*p))
            text += static_cast<char>(*p++);
    }
    if (*p == u'e' || *p == u'E') {
        const char16_t* q = p + 1;
        std::string exponent = "e";
        if (*q == u'+' || *q == u'-')
            exponent += static_cast<char>(*q++);
        if (isDigit(*q)) {
            while (isDigit(*q))
                exponent += static_cast<char>(*q++);
            text += exponent;
        }
    }
    return text;
}

float readNumber(const char16_t* p)
{
    std::string text = numberText(p);
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.erase(0, 1);
    const char* begin = text.data();
    const char* end = begin + text.size();
    float value = 0.0f;
    if (std::from_chars(begin, end, value).ec == std::errc::result_out_of_range) {
        // Too large for a float becomes infinite, too small zero.
        double wide = 0.0;
        const auto [stop, error] = std::from_chars(begin, end, wide);
        value = error == std::errc() ? static_cast<float>(wide) : 0.0f;
    }
    return negative ? -value : value;
}

float wrapRadians(float angle)
{
    if (std::fabs(angle) > MANY_TURNS)
        angle = std::fmod(angle, TWO_PI);
    while (angle > TWO_PI)
        angle -= TWO_PI;
    while (angle < 0.0f)
        angle += TWO_PI;
    return angle;
}

} // namespace

RotationText readRotationText(const char16_t* text)
{
    float values[4] = {};
    const char16_t* p = kovStrSkipSpace(text ? text : u"");
    for (float& value : values) {
        value = readNumber(p);
        p = kovStrSkipToValue(p);
    }
    return {{values[0], values[1], values[2]}, values[3]};
}

LQuat rotationOfText(const RotationText& rotation, AxisScaling scaling)
{
    const LVec3& axis = rotation.axis;
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float radians = rotation.degrees * RADIANS_PER_DEGREE;
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(radians))
        return IDENTITY;
    LVec3 unit{};
    if (scaling == AxisScaling::divide)
        unit = {axis.x / length, axis.y / length, axis.z / length};
    else
        l3dVec3Normalize(axis, unit);
    LQuat out{};
    return l3dQuatRotationAxis(out, unit, wrapRadians(radians));
}

} // namespace ab
