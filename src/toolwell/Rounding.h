#pragma once
// Rounding of page-setup measures.

// n rounded to the nearest multiple of 10, halves away from zero (15 gives
// 20, 14 gives 10, -15 gives -20); held within the range of int.
int nRoundToTen(int n);
