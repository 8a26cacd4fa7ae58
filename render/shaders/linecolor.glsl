// "linecolor": one colour from its register for every vertex.
#if L3D_WEIGHTS == 0
#define FOG c[0].xy
#define COLOR c[1]
#define TRANSFORM 2
#else
#define FOG L3D_SKINNED_FOG
#define COLOR c[1]
#define TRANSFORM L3D_SKINNED_TRANSFORM
#endif

void main()
{
    vec3 position;
    vec3 normal;
    l3dVertex(position, normal);
    oPos = l3dProject(TRANSFORM, vec4(position, 1.0));
    oFog = l3dFog(oPos, FOG);
    oD0 = COLOR;
    oT0 = vTexCoord0;
}
