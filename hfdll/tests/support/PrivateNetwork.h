// Runs a piece of a test in a network namespace of its own (loopback up, a
// default route over loopback), where broadcasts stay inside.
#pragma once

// The body's result, or kNoPrivateNetwork when the namespace could not be made.
constexpr int kNoPrivateNetwork = 77;
int RunInPrivateNetwork(int (*body)());
