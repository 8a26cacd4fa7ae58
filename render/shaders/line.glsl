// "line": the diffuse colour; no light.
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
