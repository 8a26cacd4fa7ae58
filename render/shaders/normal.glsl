// "normal": the diffuse colour times colour B plus colour A by the light.
void main()
{
    vec3 normal = l3dProjectVertex();
    oD0 = vDiffuse * (COLOR_B + COLOR_A * max(dot(normal, LIGHT.xyz), 0.0));
    oT0 = vTexCoord0;
}
