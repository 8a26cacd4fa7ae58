// "edge": the outline. Each vertex moves out in screen space along its
// normal as the transform projects it, by the width register's x and y (the
// outline width across and the same width up, corrected for the aspect) in
// normalised coordinates, and back in depth a little. The front faces of the
// grown hull then lie just behind the model's own surface: inside the
// silhouette the model hides them, and only a rim of the width shows around
// it, with the usual back-face culling.

// In units of w: far less than any two surfaces of a model lie apart, far
// more than depth rounding.
const float kBehindSurface = 1.0 / 512.0;

void main()
{
    vec3 normal = l3dProjectVertex();
    vec2 outward = l3dProject(TRANSFORM, vec4(normal, 0.0)).xy;
    float magnitude = length(outward);
    if (magnitude > 0.0) outward /= magnitude;
    // The moves leave w, and with it the fog, as projected.
    oPos.xy += outward * WIDTH * oPos.w;
    oPos.z = min(oPos.z + kBehindSurface * oPos.w, oPos.w);
    oD0 = COLOR;
}
