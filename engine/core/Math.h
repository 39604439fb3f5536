// Small value types of the 2D scene: vectors, quaternions, colours and rectangles, all 32-bit floats.
// Euler angles follow the scene's convention: degrees, applied z first, then x, then y, read back in [0,
// 360).
#pragma once

#include <cmath>

namespace engine
{

/// A 2D vector in world units or screen pixels, by context.
struct Vec2
{
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

/// A 3D vector: positions in world units (x right, y up, z depth), scales, Euler angles in degrees.
struct Vec3
{
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrLength() const { return x * x + y * y + z * z; }
    Vec2 xy() const { return {x, y}; }
};

/// A unit quaternion (x, y, z, w); identity by default.
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;

    /// Rotation from Euler angles in degrees (z, then x, then y).
    static Quat fromEuler(Vec3 degrees);
    /// Rotation by an angle in degrees about an axis (need not be normalised).
    static Quat angleAxis(float degrees, Vec3 axis);
    /// Euler angles in degrees, each in [0, 360).
    Vec3 euler() const;
    /// Rotates a vector.
    Vec3 rotate(Vec3 v) const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    friend Quat operator*(Quat a, Quat b);
    friend bool operator==(Quat a, Quat b) = default;
};

/// A colour as red, green, blue and alpha from 0 to 1.
struct Color
{
    float r = 1, g = 1, b = 1, a = 1;
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(Color a, Color b) = default;
};

/// An axis-aligned rectangle: minimum corner and size.
struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    friend bool operator==(Rect a, Rect b) = default;
};

/// An axis-aligned box in world units: centre and half extents.
struct Bounds
{
    Vec3 center;
    Vec3 extents;
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

inline float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace engine
