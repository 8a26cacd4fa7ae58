// "normal": the diffuse colour times colour B plus colour A by the light.
#if L3D_WEIGHTS == 0
#define LIGHT c[0].xyz
#define COLOR_A c[1]
#define COLOR_B c[2]
#define FOG c[3].xy
#define TRANSFORM 4
#else
#define LIGHT c[1].xyz
#define COLOR_A c[2]
#define COLOR_B c[3]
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
    oD0 = vDiffuse * (COLOR_B + COLOR_A * max(dot(normal, LIGHT), 0.0));
    oT0 = vTexCoord0;
}
