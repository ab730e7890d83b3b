#pragma once
// The names of the client-reference interface that the bus services share
// (Lifetime1.xml).

namespace lifetime_names
{
inline constexpr const char* INTERFACE = "com.vosbeck.Lifetime1";
// The answer to a hold while the service ends.
inline constexpr const char* ERROR_QUITTING = "com.vosbeck.Lifetime1.Error.Quitting";
} // namespace lifetime_names
