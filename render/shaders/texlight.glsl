// "texlight": the diffuse colour as it is; texture coordinate 1 picks the
// shade from a ramp texture: u = N.L x 0.5 + 0.5 (the light is held as half
// the direction and 0.5), v = the option's first float.
#if L3D_WEIGHTS == 0
#define RAMP c[0]
#define FIRST c[1].x
#define FOG c[1].yz
#define TRANSFORM 2
#else
#define RAMP c[1]
#define FIRST c[2].x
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
    oT1 = vec4(dot(normal, RAMP.xyz) + RAMP.w, FIRST, 0.0, 1.0);
}
