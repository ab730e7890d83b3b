#pragma once
// dGetReceiverResolution: the largest segment span (Hz) the receiver covers
// at an RBW: (trace points - 1) / 2, rounded down, times the RBW; 0 for a
// receiver of fewer than three points, so that the caller keeps the band's
// span. Exported by the sweep library as its first function (the sweep
// settings dialog binds it). The receiver's capabilities are asked for, which
// connects it when needed; a failing receiver call throws as the receiver's
// wrappers do. Any thread that may command the receiver.

class CEMIReceiver;

extern "C" __attribute__((visibility("default"))) double
dGetReceiverResolution(CEMIReceiver* receiver, float rbw);
