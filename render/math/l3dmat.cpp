// Matrix products, transposes, inverses and rotations.
#include <cmath>
#include <cstring>

#include "platform/d3dx/d3dx9math.h"
#include "render/math/l3dmath.h"

// Row i of a is dotted with column j of b. The result is built in a local and copied out at the
// end, so out may be the same object as a or b.
void l3dMatMultiply(const LMat& a, const LMat& b, LMat& out)
{
    LMat product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            product.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                              a.m[i][3] * b.m[3][j];
        }
    }
    out = product;
}

void l3dMatTranspose(LMat& dst, const LMat& src)
{
    // A local copy keeps dst == src from reading elements already overwritten.
    LMat transposed;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) transposed.m[i][j] = src.m[j][i];
    }
    dst = transposed;
}

LMat& l3dMatInverse(const LMat& src, LMat& out)
{
    D3DXMATRIX matrix;
    // LMat and D3DXMATRIX both hold 16 floats row by row, so memcpy converts between them; the
    // inverse is taken in place, with null to skip the determinant.
    std::memcpy(matrix.m, src.m, sizeof matrix.m);
    if (D3DXMatrixInverse(&matrix, nullptr, &matrix)) {
        std::memcpy(out.m, matrix.m, sizeof out.m);
    } else {
        out = kLMatIdentity;
    }
    return out;
}

void l3dMatRotationQuat(LMat& out, const LQuat& q)
{
    // Each component is doubled once and reused. Example: q = (0, 0, sin 45°, cos 45°) gives row 0
    // = (0, 1, 0), so with row vectors the x axis turns onto y.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    out = LMat{{{1.0f - q.y * y2 - q.z * z2, q.x * y2 + q.w * z2, q.x * z2 - q.w * y2, 0.0f},
                {q.x * y2 - q.w * z2, 1.0f - q.x * x2 - q.z * z2, q.y * z2 + q.w * x2, 0.0f},
                {q.x * z2 + q.w * y2, q.y * z2 - q.w * x2, 1.0f - q.x * x2 - q.y * y2, 0.0f},
                {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void l3dMatRotationZ(LMat& out, float angle)
{
    const float ca = std::cos(angle), sa = std::sin(angle);
    // Row 0 is where the x axis goes, (cos a, sin a, 0); for a = 0 the result is the identity.
    out = LMat{{{ca, sa, 0.0f, 0.0f}, {-sa, ca, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}
