#pragma once
// The program's fixed waits (per account, per file...) go through here so that the screen repaints
// meanwhile, and so that tests and benchmarks can run them at full speed.
#include <functional>

namespace store {

// Waits `ms` milliseconds through the installed waiter (by default a plain sleep).
void pause(int ms);
// The windows install a waiter that repaints without handling user input; tests install none.
void setWaiter(std::function<void(int ms)> waiter);
// Zero turns every wait into a no-op (tests, benchmarks); 1 is real time.
void setPaceScale(double scale);

// Progress reporting from operations to whatever bar a window shows: (done, total).
using Progress = std::function<void(int done, int total)>;

} // namespace store
