// "linecolor": one colour from its register for every vertex.
void main()
{
    l3dProjectVertex();
    oD0 = COLOR;
    oT0 = vTexCoord0;
}
