// "texhighlight": the ramp of "texlight" on texture coordinate 1 (v = the
// first float) and the highlight of "highlight" on texture coordinate 2
// (v = the second float).
#if L3D_WEIGHTS == 0
#define LIGHT c[0]
#define RAMP c[1]
#define EYE c[2]
#define FOG c[3].xy
#define TRANSFORM 4
#else
#define LIGHT c[1]
#define RAMP c[2]
#define EYE c[3]
#define FOG L3D_SKINNED_FOG
#define TRANSFORM L3D_SKINNED_TRANSFORM
#endif

void main()
{
    vec3 position;
    vec3 normal;
    l3dVertex(position, normal);
    oPos = l3dProject(TRANSFORM, vec4(position, 1.0));
    oFog = l3dFog(oPos, FOG);
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
    oT1 = vec4(dot(normal, RAMP.xyz) + RAMP.w, LIGHT.w, 0.0, 1.0);
    vec3 halfway = l3dSafeNormalize(LIGHT.xyz + EYE.xyz);
    oT2 = vec4(max(dot(normal, halfway), 0.0), EYE.w, 0.0, 1.0);
}
