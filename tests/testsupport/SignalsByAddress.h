#pragma once
// Signals whose places in memory are chosen, so that a test can insert them
// in an order their addresses do not follow. Header-only, for the binaries
// that link ordovan.

#include "ordovan/Signal.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// ranks (a permutation of 0 to n-1) gives n new signals (no values); the
// i-th of the answer lies at the ranks[i]-th lowest address among them. The
// caller owns them.
inline std::vector<CSignal*> SignalsAtAddressRanks(const std::vector<std::size_t>& ranks)
{
    std::vector<CSignal*> byAddress;
    for (std::size_t i = 0; i < ranks.size(); ++i)
        byAddress.push_back(new CSignal());
    std::sort(byAddress.begin(), byAddress.end(), std::less<CSignal*>());
    std::vector<CSignal*> signals;
    for (std::size_t rank : ranks)
        signals.push_back(byAddress.at(rank));
    return signals;
}
