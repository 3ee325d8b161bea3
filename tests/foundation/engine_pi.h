#pragma once
// Pi to the thirteen decimals the engine's geodesy computes with, for the
// tests that turn degrees into its radians.
namespace geodesy_test {

inline constexpr double kEnginePi = 3.1415926535898;

}  // namespace geodesy_test
