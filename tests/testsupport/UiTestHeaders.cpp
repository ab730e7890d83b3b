// The source whose compile makes the precompiled headers of the
// user-interface test programs (UiTestHeaders.h); it defines nothing.
