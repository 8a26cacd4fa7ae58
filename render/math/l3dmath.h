#pragma once

// 3D math of the engine: 4 x 4 float matrices used with row vectors
// (v' = v x M, translation in the last row), vectors and quaternions. The
// conventions are those of the graphics layer, so matrices pass to it and
// to the D3DX helpers unchanged. Angles are radians.

// Row-major: the element in row i and column j is m[i][j], float number
// 4i + j. A plain record with no constructor that sets values.
struct LMat {
    float m[4][4];
};

struct LVec3 {
    float x;
    float y;
    float z;
};

// A homogeneous result (x, y, z, w).
struct LVec4 {
    float x;
    float y;
    float z;
    float w;
};

// A quaternion; w is the scalar part. Rotations use unit quaternions, and
// nothing here normalises them.
struct LQuat {
    float x;
    float y;
    float z;
    float w;
};

inline constexpr LMat kLMatIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// out = a x b (a applies first, then b); out may be a or b.
void l3dMatMultiply(const LMat& a, const LMat& b, LMat& out);

// dst = the transpose of src; dst may be src.
void l3dMatTranspose(LMat& dst, const LMat& src);

// out = the inverse of src, or the identity when src is singular; src and
// out may be the same matrix.
LMat& l3dMatInverse(const LMat& src, LMat& out);

// The rotation of unit quaternion q, with no translation.
void l3dMatRotationQuat(LMat& out, const LQuat& q);

// The rotation by `angle` about the z axis.
void l3dMatRotationZ(LMat& out, float angle);

// out = a (x) b, the Hamilton product; the rotation b applies first, then a:
// the matrix of out is M(b) x M(a). out may be a or b.
void l3dQuatMultiply(LQuat& out, const LQuat& a, const LQuat& b);

// The rotation by `angle` about `axis`. The axis is not normalised, so an
// axis that is not of unit length gives a quaternion that is not either.
LQuat& l3dQuatRotationAxis(LQuat& out, const LVec3& axis, float angle);

// dst = src / |src|; dst may be src. No guard for the zero vector, whose
// result is not finite.
LVec3& l3dVec3Normalize(const LVec3& src, LVec3& dst);

// out = (v, 1) x m, all four components.
void l3dVec3Transform(const LMat& m, const LVec3& v, LVec4& out);

// dst = ((v, 1) x m).xyz / ((v, 1) x m).w; dst may be v. No guard for w = 0.
void l3dVec3TransformCoord(LVec3& dst, const LVec3& v, const LMat& m);
