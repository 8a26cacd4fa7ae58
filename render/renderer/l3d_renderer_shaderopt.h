#pragma once

#include "base/dbtl/dobject.h"
#include "render/renderer/l3d_nameref.h"

#include <cstdint>

// Shader options: how a material is shaded, one of six kinds. The model
// loader fills them from the model file and keeps them in lists; the renderer
// picks its vertex shader and constants by the kind and reads the fields.
// Groups of four floats are loaded as one vertex-shader constant register and
// are kept bit for bit as the file stores them. The records own nothing; the
// names point into the string pool of the model record that holds the list.
// Make one with dbtl::rcptr<class>::Create.
class L3D_RENDERER_SHADEROPT : public dbtl::DObject {
public:
    L3D_NAMEREF partFilter;     // the part this option applies to; empty: every part
    L3D_NAMEREF materialFilter; // the material group; empty: every group
    std::uint32_t kind = 0;     // 0 to 5, the class below
    std::uint32_t flag = 0;     // blend mode
    float value = 0;            // outline width; 0: no outline
    float color[4] = {};        // outline colour
};

// Kind 0, "normal".
class L3D_RENDERER_SHADEROPT_NORMAL : public L3D_RENDERER_SHADEROPT {
public:
    static constexpr std::uint32_t kKind = 0;
    float colorA[4] = {};
    float colorB[4] = {};
};

// Kind 1, "highlight".
class L3D_RENDERER_SHADEROPT_HIGHLIGHT : public L3D_RENDERER_SHADEROPT {
public:
    static constexpr std::uint32_t kKind = 1;
    float colorA[4] = {};
    float colorB[4] = {};
    L3D_NAMEREF texture;
    float specular = 0;
};

// Kind 2, "furlight".
class L3D_RENDERER_SHADEROPT_FURLIGHT : public L3D_RENDERER_SHADEROPT {
public:
    static constexpr std::uint32_t kKind = 2;
    float colorA[4] = {};
    float colorB[4] = {};
    L3D_NAMEREF texture;
    float specular = 0;
    float fur[3] = {};
};

// Kind 3, "texlight".
class L3D_RENDERER_SHADEROPT_TEXLIGHT : public L3D_RENDERER_SHADEROPT {
public:
    static constexpr std::uint32_t kKind = 3;
    L3D_NAMEREF texture1;
    float value1 = 0;
};

// Kind 4, "texhighlight".
class L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT : public L3D_RENDERER_SHADEROPT {
public:
    static constexpr std::uint32_t kKind = 4;
    L3D_NAMEREF texture1;
    float value1 = 0;
    L3D_NAMEREF texture2;
    float value2 = 0;
};

// Kind 5, "texfurlight".
class L3D_RENDERER_SHADEROPT_TEXFURLIGHT : public L3D_RENDERER_SHADEROPT {
public:
    static constexpr std::uint32_t kKind = 5;
    L3D_NAMEREF texture1;
    float value1 = 0;
    L3D_NAMEREF texture2;
    float value2 = 0;
    float fur[3] = {};
};
