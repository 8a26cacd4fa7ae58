#include "battle/camera/ab_camera.h"

#include "platform/d3dx/d3dx9math.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace ab {

namespace {

constexpr float kQuarterPi = 0.785398163f;
constexpr float kDefaultAspect = 4.0f / 3.0f;
constexpr float kDefaultFar = 100.0f;
constexpr float kRadiansPerDegree = 0.017453292f;
// Below this sine of the angle between up and the line of sight, the side
// axis would come from rounding noise rather than from the caller's up.
constexpr float kMinimumSideLength = 1e-6f;


bool isFinite(const LMat& m)
{
    for (const auto& row : m.m) {
        for (float element : row) {
            if (!std::isfinite(element)) return false;
        }
    }
    return true;
}

std::optional<LMat> rightHandedPerspective(float fovRadians, float aspect, float zNear, float zFar)
{
    D3DXMATRIX built;
    D3DXMatrixPerspectiveFovRH(&built, fovRadians, aspect, zNear, zFar);
    LMat result;
    std::memcpy(result.m, built.m, sizeof result.m);
    if (!isFinite(result)) return std::nullopt;
    return result;
}

LVec3 subtract(const LVec3& a, const LVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

LVec3 cross(const LVec3& a, const LVec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const LVec3& a, const LVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// v / |v|, or nothing when v has no usable length (zero, overflowing or not
// finite).
std::optional<LVec3> normalized(const LVec3& v, float minimumLength)
{
    const float length = std::sqrt(dot(v, v));
    if (!std::isfinite(length) || length <= minimumLength) return std::nullopt;
    const float r = 1.0f / length;
    return LVec3{v.x * r, v.y * r, v.z * r};
}

// The inverse of the frame whose rows are the side, up and back axes and the
// eye: the axes transposed into the columns, the eye's offset along each axis
// negated into the last row.
std::optional<LMat> rightHandedLookAt(const LVec3& eye, const LVec3& target, const LVec3& up)
{
    const std::optional<LVec3> unitUp = normalized(up, 0.0f);
    const std::optional<LVec3> back = normalized(subtract(eye, target), 0.0f);
    if (!unitUp || !back) return std::nullopt;
    const std::optional<LVec3> side = normalized(cross(*unitUp, *back), kMinimumSideLength);
    if (!side) return std::nullopt;
    const LVec3 top = cross(*back, *side);
    const LVec3& x = *side;
    const LVec3& z = *back;
    const LMat result{{{x.x, top.x, z.x, 0.0f},
                       {x.y, top.y, z.y, 0.0f},
                       {x.z, top.z, z.z, 0.0f},
                       {-dot(x, eye), -dot(top, eye), -dot(z, eye), 1.0f}}};
    if (!isFinite(result)) return std::nullopt;
    return result;
}

}  // namespace

void Camera::init(Battle& owner, int32_t playerIndex)
{
    battle_ = &owner;
    playerIndex_ = playerIndex;
    resetDefaults();
}

void Camera::resetDefaults()
{
    applyPerspective(kQuarterPi, kDefaultAspect, 1.0f, kDefaultFar);
    cachedProjection_ = kLMatIdentity;
    view_ = kLMatIdentity;
}

void Camera::resetForScript()
{
    resetDefaults();
    applyPerspective(kQuarterPi, kDefaultAspect, 0.1f, kDefaultFar);
    setView({1.0f, 2.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
}

void Camera::setPerspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    if (!(fovDegrees > 0.0f && fovDegrees < 180.0f)) return;
    applyPerspective(fovDegrees * kRadiansPerDegree, aspect, zNear, zFar);
}

void Camera::applyPerspective(float fovRadians, float aspect, float zNear, float zFar)
{
    if (!(aspect > 0.0f) || !std::isfinite(aspect) || !std::isfinite(zNear) || !std::isfinite(zFar) ||
        zNear == zFar) {
        return;
    }
    // A half-width view derives its projection from these values later; they
    // are taken only when that one will be sound too.
    const std::optional<LMat> full = rightHandedPerspective(fovRadians, aspect, zNear, zFar);
    if (!full || !rightHandedPerspective(fovRadians, aspect * 0.5f, zNear, zFar)) return;
    projection_ = *full;
    fieldOfView_ = fovRadians;
    aspect_ = aspect;
    near_ = zNear;
    far_ = zFar;
    cachedKind_ = ViewKind::None;
}

void Camera::setView(const LVec3& eye, const LVec3& target, const LVec3& up)
{
    if (const std::optional<LMat> view = rightHandedLookAt(eye, target, up)) view_ = *view;
}

CameraMatrices Camera::getMatrices(ViewKind kind)
{
    const ViewKind wanted = kind == ViewKind::Half ? ViewKind::Half : ViewKind::Full;
    if (wanted != cachedKind_) {
        if (wanted == ViewKind::Half) {
            // Checked finite when these values were accepted.
            cachedProjection_ = *rightHandedPerspective(fieldOfView_, aspect_ * 0.5f, near_, far_);
        } else {
            cachedProjection_ = projection_;
        }
        cachedKind_ = wanted;
        ++cacheRebuilds_;
    }
    return {view_, cachedProjection_};
}

}  // namespace ab
