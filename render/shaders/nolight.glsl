// "nolight": the diffuse colour, for sprites and queued geometry; without
// weights its fog and transform are those BeginNoLight sets.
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
