/*
 * Implements the rotations behind the scene's Euler angles. Angles become quaternions through
 * angleAxis, products chain them with the right-hand factor applied first, and euler reads them
 * back.
 */
#include "engine/core/Math.h"

namespace engine
{
namespace
{
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// fmod keeps the sign, so -90 becomes 270. A tiny negative angle can round to exactly 360 after
// the addition, which the second check turns into 0.
float wrapDegrees(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0)
        wrapped += 360.0f;
    if (wrapped >= 360.0f)
        wrapped -= 360.0f;
    return wrapped;
}
} // namespace

Quat operator*(Quat a, Quat b)
{
    // Most of a scene is not turned: a product with no turn is the other one, exactly.
    if (a == Quat{})
        return b;
    if (b == Quat{})
        return a;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Quat::angleAxis(float degrees, Vec3 axis)
{
    float length = axis.length();
    if (length == 0)
        return {};
    float half = degrees * kDegToRad * 0.5f;
    // Dividing by the length normalises the axis, so (0, 0, 2) turns like (0, 0, 1).
    float s = std::sin(half) / length;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::fromEuler(Vec3 degrees)
{
    Quat qy = angleAxis(degrees.y, {0, 1, 0});
    Quat qx = angleAxis(degrees.x, {1, 0, 0});
    Quat qz = angleAxis(degrees.z, {0, 0, 1});
    return qy * qx * qz;
}

Vec3 Quat::euler() const
{
    float sinX = 2.0f * (w * x - y * z);
    float ex;
    float ey;
    float ez;
    // Near 90 degrees about x, the y and z turns share one axis and cannot be told apart, so y
    // takes the whole turn. This also keeps a sine rounded past 1 away from asin.
    if (std::fabs(sinX) >= 0.9999f)
    {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        ez = 0;
    }
    else
    {
        ex = std::asin(sinX) * kRadToDeg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez)};
}

Vec3 Quat::rotate(Vec3 v) const
{
    if (*this == Quat{})
        return v;
    Quat p{v.x, v.y, v.z, 0};
    // inverse only negates x, y and z, so the vector keeps its length only for a unit quaternion.
    Quat r = *this * p * inverse();
    return {r.x, r.y, r.z};
}

} // namespace engine
