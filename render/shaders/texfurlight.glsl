// "texfurlight": the ramp of "texlight" on texture coordinate 1 (v = the
// first float) and the fur shade of "furlight" on texture coordinate 2
// (v = the second float).
void main()
{
    vec3 normal = l3dProjectVertex();
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
    oT1 = vec4(dot(normal, RAMP.xyz) + RAMP.w, FLOATS.x, 0.0, 1.0);
    oT2 = vec4(dot(normal, FUR.xyz) + FUR.w, FLOATS.y, 0.0, 1.0);
}
