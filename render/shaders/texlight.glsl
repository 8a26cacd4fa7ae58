// "texlight": the diffuse colour as it is; texture coordinate 1 picks the
// shade from a ramp texture: u = N.L x 0.5 + 0.5 (the light is held as half
// the direction and 0.5), v = the option's first float.
void main()
{
    vec3 normal = l3dProjectVertex();
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
    oT1 = vec4(dot(normal, RAMP.xyz) + RAMP.w, FIRST, 0.0, 1.0);
}
