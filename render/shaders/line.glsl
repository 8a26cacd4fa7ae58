// "line": the diffuse colour; no light.
void main()
{
    l3dProjectVertex();
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
}
