#pragma once
// Marks that stand for "no value" throughout the model. They are compared
// exactly; a mark is never converted, added or scaled.

// No amplitude (float bits 0xF2FC6ED7).
inline constexpr float NOVAL = -9.9999e30f;
// No frequency.
inline constexpr double NOFREQ = -9999999.9999999;
// No time.
inline constexpr double NOTIME = -99999.0;
