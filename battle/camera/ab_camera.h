#pragma once

#include "render/math/l3dmath.h"

#include <cstdint>

namespace ab {

class Battle;

// The width of the view a camera is drawn into: the whole viewport, or half
// of it when two views share the screen. None only marks an empty cache.
enum class ViewKind : int32_t {
    None = 0,
    Full = 1,
    Half = 2,
};

struct CameraMatrices {
    LMat view;
    LMat projection;
};

// What a battle view is seen through: a right-handed perspective projection
// (its field of view, aspect ratio and planes kept so that a half-width view
// can be derived from it) and a view matrix. Matrices are row-major and used
// with row vectors, as the renderer takes them.
//
// Input that cannot make a projection or a view (see the setters) leaves the
// previous matrix in place, so a faulty camera script freezes the picture
// instead of filling it with NaN.
class Camera {
public:
    Camera() { resetDefaults(); }
    virtual ~Camera() = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Binds the camera to its battle and to the player it belongs to, with
    // the default matrices.
    void init(Battle& owner, int32_t playerIndex);
    // Lets go of the battle: nothing the camera holds of it stays in use.
    virtual void release() { battle_ = nullptr; }
    // One battle step; a camera that no script drives keeps its matrices.
    virtual void update() {}

    // Null before init and after release.
    Battle* battle() const { return battle_; }
    int32_t playerIndex() const { return playerIndex_; }

    // Field of view pi/4, aspect 4/3, planes 1 and 100, the identity view:
    // what a camera keeps when no script moves it.
    void resetDefaults();
    // The start of a camera that a script drives: as the defaults, but the
    // near plane at 0.1 and the view from (1, 2, 5) toward the origin, y up.
    void resetForScript();

    // Refused (nothing changes) unless 0 < fov < 180 degrees, aspect > 0,
    // near != far, every value finite and both the full and the half-width
    // projection finite. Accepted values empty the cache.
    void setPerspective(float fovDegrees, float aspect, float zNear, float zFar);
    // Right-handed look-at. Refused (the view stays) when eye and target
    // coincide, up is zero or (nearly) along the line of sight, or the result
    // would not be finite.
    void setView(const LVec3& eye, const LVec3& target, const LVec3& up);

    // The view matrix and the projection for a view of that width. The
    // projection is cached per kind: a different kind than last time rebuilds
    // it once. Any kind but Half is the full width.
    CameraMatrices getMatrices(ViewKind kind);

    const LMat& projection() const { return projection_; }
    const LMat& view() const { return view_; }
    float fieldOfView() const { return fieldOfView_; }  // radians
    float aspect() const { return aspect_; }
    float nearPlane() const { return near_; }
    float farPlane() const { return far_; }
    ViewKind cachedKind() const { return cachedKind_; }
    // How often the cached projection was rebuilt: a steady view costs none.
    uint32_t cacheRebuilds() const { return cacheRebuilds_; }

private:
    void applyPerspective(float fovRadians, float aspect, float zNear, float zFar);

    Battle* battle_ = nullptr;
    int32_t playerIndex_ = 0;
    LMat projection_;
    float fieldOfView_;
    float aspect_;
    float near_;
    float far_;
    ViewKind cachedKind_;
    LMat cachedProjection_;
    LMat view_;
    uint32_t cacheRebuilds_ = 0;
};

}  // namespace ab
