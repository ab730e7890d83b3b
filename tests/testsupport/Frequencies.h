#pragma once
// One megahertz in hertz: the tests write frequencies as multiples of it.

inline constexpr double MHz = 1e6;
