// "furlight": lit as "normal"; texture coordinate 1 picks the fur shade by
// the normal against the fur vector (held as half the vector and 0.5) and
// the specular value.
void main()
{
    vec3 normal = l3dProjectVertex();
    oD0 = vDiffuse * (COLOR_B + COLOR_A * max(dot(normal, LIGHT.xyz), 0.0));
    oT0 = vTexCoord0;
    oT1 = vec4(dot(normal, FUR.xyz) + FUR.w, LIGHT.w, 0.0, 1.0);
}
