// "texfurlight": the ramp of "texlight" on texture coordinate 1 (v = the
// first float) and the fur shade of "furlight" on texture coordinate 2
// (v = the second float).
#if L3D_WEIGHTS == 0
#define RAMP c[0]
#define FUR c[1]
#define FLOATS c[2].xy
#define FOG c[2].zw
#define TRANSFORM 3
#else
#define RAMP c[1]
#define FUR c[2]
#define FLOATS c[3].xy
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
    oT1 = vec4(dot(normal, RAMP.xyz) + RAMP.w, FLOATS.x, 0.0, 1.0);
    oT2 = vec4(dot(normal, FUR.xyz) + FUR.w, FLOATS.y, 0.0, 1.0);
}
