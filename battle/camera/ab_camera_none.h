#pragma once

#include "battle/camera/ab_camera.h"

namespace ab {

// The camera of a player whose view is not drawn: it keeps the default
// matrices for the whole battle, and guides may still project through it.
class CameraNone final : public Camera {};

} // namespace ab
