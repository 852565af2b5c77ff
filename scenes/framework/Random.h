// The scenes' random source: the sequence of glibc's rand() and srand(), reproduced on every platform.
#pragma once

// C libraries' rand() generators differ, so scenes drawn from rand() would look different in a browser than on a
// Linux desktop. This is glibc's default generator (additive feedback, x[i] = x[i-3] + x[i-31]), so the desktop
// sequence the scenes were made with is kept, with one state for the whole program as rand() has.

/// The largest value RandomNext returns (glibc's RAND_MAX).
constexpr int k_randomMax = 2147483647;

/// Restarts the sequence from a seed, as srand(seed) does; seed 0 acts as seed 1, the sequence before any seeding.
void RandomSeed(unsigned seed);

/// The next value of the sequence, in [0, k_randomMax], as rand() returns it.
int RandomNext();
