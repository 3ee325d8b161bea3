#pragma once
// The engine's angles for the sky and scene tests: a full turn is 65536.
namespace sky_test {

inline constexpr double kDegreesToEngine = 65536.0 / 360.0;

}  // namespace sky_test
