// "highlight": lit as "normal"; texture coordinate 1 picks the highlight by
// the half vector of light and eye and the specular value.
void main()
{
    vec3 normal = l3dProjectVertex();
    oD0 = vDiffuse * (COLOR_B + COLOR_A * max(dot(normal, LIGHT.xyz), 0.0));
    oT0 = vTexCoord0;
    vec3 halfway = l3dSafeNormalize(LIGHT.xyz + EYE.xyz);
    oT1 = vec4(max(dot(normal, halfway), 0.0), LIGHT.w, 0.0, 1.0);
}
