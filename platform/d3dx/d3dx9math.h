#pragma once

#include <cstdint>

// The matrix and vector helpers of D3DX 9 that this system calls, our own:
// row-major 4 x 4 matrices used with row vectors (v' = v x M), right-handed
// projections with depth 0 to 1.

struct D3DXMATRIX {
    float m[4][4];
};

struct D3DXVECTOR3 {
    float x;
    float y;
    float z;
};

// out = inverse of m; null (out untouched) when m is singular. The
// determinant is stored when asked for. out may be m.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);

// Right-handed perspective projection: the view looks down -z; z = -zn maps
// to depth 0 and z = -zf to depth 1. fovY in radians.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf);

// Right-handed orthographic projection of the box l..r, b..t, -zn..-zf onto
// x and y -1..1 (left and bottom to -1) and depth 0..1.
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf);

// For each of n points: out = ((v, 1) x m).xyz / ((v, 1) x m).w. Vectors are
// read and written `inStride` and `outStride` bytes apart, so they may be the
// positions of larger vertices; out may be in.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, uint32_t outStride, const D3DXVECTOR3* in,
                                         uint32_t inStride, const D3DXMATRIX* m, uint32_t n);
