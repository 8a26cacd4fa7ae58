// "texhighlight": the ramp of "texlight" on texture coordinate 1 (v = the
// first float) and the highlight of "highlight" on texture coordinate 2
// (v = the second float).
void main()
{
    vec3 normal = l3dProjectVertex();
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
    oT1 = vec4(dot(normal, RAMP.xyz) + RAMP.w, LIGHT.w, 0.0, 1.0);
    vec3 halfway = l3dSafeNormalize(LIGHT.xyz + EYE.xyz);
    oT2 = vec4(max(dot(normal, halfway), 0.0), EYE.w, 0.0, 1.0);
}
