/*
 * Implements the D3DX matrix helpers on row-major matrices used with row vectors: a general 4 x 4
 * inverse built from 2 x 2 minors, right-handed perspective and off-centre orthographic
 * projections, and a strided batch transform of points with a perspective divide. Each writes
 * through out and returns it, except the inverse of a singular matrix, which returns null.
 */
#include "platform/d3dx/d3dx9math.h"

#include <cmath>
#include <cstring>

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m)
{
    // The inverse reads only a and builds its result in b, copying into out at the very end, so
    // out may be the same matrix as m.
    const float(&a)[4][4] = m->m;
    // Determinants of the 2 x 2 minors of the upper two and the lower two rows.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Laplace expansion that pairs each minor of the top two rows with the complementary minor of
    // the bottom two. For the identity, s0 = 1 and c5 = 1 and every other minor is 0, so det = 1.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant) *determinant = det;
    // Only an exact zero counts as singular, and a nearly singular matrix yields huge entries; the
    // determinant has already been stored either way, and out is left unchanged.
    if (det == 0.0f) return nullptr;
    const float r = 1.0f / det;

    D3DXMATRIX b;
    // Each entry is a cofactor made from the precomputed minors, placed in transposed (adjugate)
    // order and scaled by 1/det.
    b.m[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * r;
    b.m[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * r;
    b.m[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * r;
    b.m[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * r;
    b.m[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * r;
    b.m[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * r;
    b.m[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * r;
    b.m[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * r;
    b.m[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * r;
    b.m[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * r;
    b.m[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * r;
    b.m[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * r;
    b.m[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * r;
    b.m[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * r;
    b.m[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * r;
    b.m[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * r;
    *out = b;
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf)
{
    // Example: fovY = pi/2 gives yScale = 1/tan(pi/4) = 1, and aspect 2 then gives xScale = 0.5.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // With zn = 1 and zf = 101, depth = -100; a point at z = -1 gets z' = -1 * (101 / -100) + 101
    // / -100 = 0 and w' = 1, so depth 0.
    const float depth = zn - zf;
    *out = D3DXMATRIX{{{xScale, 0.0f, 0.0f, 0.0f},
                       {0.0f, yScale, 0.0f, 0.0f},
                       {0.0f, 0.0f, zf / depth, -1.0f},
                       {0.0f, 0.0f, zn * zf / depth, 0.0f}}};
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf)
{
    // Example: l = 0 and r = 640 give an x scale of 2/640 and an offset of 640 / -640 = -1, so x =
    // 0 maps to -1 and x = 640 to 1.
    const float depth = zn - zf;
    *out = D3DXMATRIX{{{2.0f / (r - l), 0.0f, 0.0f, 0.0f},
                       {0.0f, 2.0f / (t - b), 0.0f, 0.0f},
                       {0.0f, 0.0f, 1.0f / depth, 0.0f},
                       {(l + r) / (l - r), (t + b) / (b - t), zn / depth, 1.0f}}};
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* in,
                                         uint32_t inStride, const D3DXMATRIX* m, uint32_t n)
{
    const float(&a)[4][4] = m->m;
    const auto* source = reinterpret_cast<const unsigned char*>(in);
    auto* target = reinterpret_cast<unsigned char*>(out);
    for (uint32_t i = 0; i < n; ++i) {
        float v[3];
        // memcpy at byte strides needs no float alignment, and the whole vector is read before its
        // result is written, which lets out equal in.
        std::memcpy(v, source + size_t{i} * inStride, sizeof v);
        float t[4];
        for (int j = 0; j < 4; ++j) t[j] = v[0] * a[0][j] + v[1] * a[1][j] + v[2] * a[2][j] + a[3][j];
        // An affine matrix gives t[3] = 1, so its points pass the divide unchanged.
        const float r = 1.0f / t[3];
        const float result[3] = {t[0] * r, t[1] * r, t[2] * r};
        std::memcpy(target + size_t{i} * outStride, result, sizeof result);
    }
    return out;
}
