// "nolight": the diffuse colour, for sprites and queued geometry; without
// weights its fog and transform are those BeginNoLight sets.
void main()
{
    l3dProjectVertex();
    oD0 = vDiffuse;
    oT0 = vTexCoord0;
}
