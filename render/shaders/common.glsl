// Shared by every shader of the renderer: the vertex as the type's transform
// takes it, and the projection through four transposed rows.

// The type's constants by name (LIGHT, FOG, TRANSFORM...), for its weight
// count; the shader-container builder puts the defines here.
#include "l3d_shader_registers"

#if L3D_WEIGHTS > 0
// Byte k of the blend indices arrives as component (z, y, x, w)[k]; scaled
// by the bone scale it is three times the byte, the registers of its bone
// from the base on.
int l3dBoneRegister(int k)
{
    vec4 offsets = vBlendIndices.zyxw * BONE_SCALE;
    return min(L3D_BONE_BASE + int(offsets[k]), L3D_LAST_BONE_REGISTER);
}

vec3 l3dBoneTransform(int first, vec4 v)
{
    return vec3(dot(c[first], v), dot(c[first + 1], v), dot(c[first + 2], v));
}
#endif

// A zero normal stays zero and lights nothing.
vec3 l3dSafeNormalize(vec3 v)
{
    float magnitude = length(v);
    return magnitude > 0.0 ? v / magnitude : v;
}

// Without weights the vertex as stored; with one, through the bone of byte
// 0; with more, the sum of weight k times the vertex through the bone of
// byte k, the weights taken as they are (not renormalised).
void l3dVertex(out vec3 position, out vec3 normal)
{
#if L3D_WEIGHTS == 0
    position = vPosition.xyz;
    normal = vNormal.xyz;
#elif L3D_WEIGHTS == 1
    int first = l3dBoneRegister(0);
    position = l3dBoneTransform(first, vec4(vPosition.xyz, 1.0));
    normal = l3dBoneTransform(first, vec4(vNormal.xyz, 0.0));
#else
    position = vec3(0.0);
    normal = vec3(0.0);
    for (int k = 0; k < L3D_WEIGHTS; ++k) {
        int first = l3dBoneRegister(k);
        position += vBlendWeight[k] * l3dBoneTransform(first, vec4(vPosition.xyz, 1.0));
        normal += vBlendWeight[k] * l3dBoneTransform(first, vec4(vNormal.xyz, 0.0));
    }
#endif
    normal = l3dSafeNormalize(normal);
}

vec4 l3dProject(int first, vec4 v)
{
    return vec4(dot(c[first], v), dot(c[first + 1], v), dot(c[first + 2], v), dot(c[first + 3], v));
}

// The fog factor from the view depth, which the projection leaves in w.
float l3dFog(vec4 clip, vec2 scaleOffset)
{
    return clip.w * scaleOffset.x + scaleOffset.y;
}

// The opening of every type's main: the vertex through its bones, projected
// by the type's transform, and its fog; returns its normal for the light.
vec3 l3dProjectVertex()
{
    vec3 position;
    vec3 normal;
    l3dVertex(position, normal);
    oPos = l3dProject(TRANSFORM, vec4(position, 1.0));
    oFog = l3dFog(oPos, FOG);
    return normal;
}
