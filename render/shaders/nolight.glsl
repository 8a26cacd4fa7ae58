// "nolight": the diffuse colour, for sprites and queued geometry; without
// weights c0 = (fog scale, fog offset) and c1-c4 the transform, as
// BeginNoLight sets them.
#if L3D_WEIGHTS == 0
#define FOG c[0].xy
#define TRANSFORM 1
#else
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
}
