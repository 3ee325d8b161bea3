#pragma once
// Standard gravity, one constant for the units table and the rigid bodies.
inline constexpr double kGravity = 32.174; // ft/s²
