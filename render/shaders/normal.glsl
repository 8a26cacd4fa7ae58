// "normal": the diffuse colour times colour B plus colour A by the light.
void main()
{
    vec3 position;
    vec3 normal;
    l3dVertex(position, normal);
    oPos = l3dProject(TRANSFORM, vec4(position, 1.0));
    oFog = l3dFog(oPos, FOG);
    oD0 = vDiffuse * (COLOR_B + COLOR_A * max(dot(normal, LIGHT.xyz), 0.0));
    oT0 = vTexCoord0;
}
