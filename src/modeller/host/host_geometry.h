#pragma once
// The modeller's geometry types as the exporter uses them: points and 4x3
// row matrices in the host frame (z up, inches).
namespace modeller {

struct Point3 {
    float x = 0, y = 0, z = 0;
};

// Rows 0..2 are the axes, row 3 the translation.
struct Matrix3 {
    Point3 rows[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};

// point x matrix as the full sum of products of every column: a -row 2 would
// turn a +0 into -0, which the files would print as "-0".
inline Point3 operator*(const Point3& p, const Matrix3& m)
{
    const Point3* r = m.rows;
    return {p.x * r[0].x + p.y * r[1].x + p.z * r[2].x + r[3].x,
            p.x * r[0].y + p.y * r[1].y + p.z * r[2].y + r[3].y,
            p.x * r[0].z + p.y * r[1].z + p.z * r[2].z + r[3].z};
}

inline Point3 CrossProd(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float DotProd(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Drops the translation.
void NoTrans(Matrix3& m);
// Drops the scale: each axis row to unit length (a zero row stays).
void NoScale(Matrix3& m);

}  // namespace modeller
