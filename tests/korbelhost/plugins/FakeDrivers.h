#pragma once
// Class ids of the fake driver plug-ins the asset server tests install
// beside the simulated receiver (built from FakeDriver.cpp):
// - Trap.so aborts the test as soon as it is loaded: the server must never
//   load it;
// - Mute.so makes driver objects without IKorbel;
// - Deaf.so makes driver objects whose instrument does not answer: Ping and
//   GetSerialNumber fail.

#include "korbelhost/Guid.h"

namespace fake_drivers
{
inline constexpr GUID TRAP = {0x11111111, 0x2222, 0x3333, {1, 1, 1, 1, 1, 1, 1, 1}};
inline constexpr GUID MUTE = {0x11111111, 0x2222, 0x3333, {2, 2, 2, 2, 2, 2, 2, 2}};
inline constexpr GUID DEAF = {0x11111111, 0x2222, 0x3333, {3, 3, 3, 3, 3, 3, 3, 3}};
} // namespace fake_drivers
