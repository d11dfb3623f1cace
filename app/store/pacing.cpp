/*
 * Scales each fixed wait by a shared factor, then hands it to the installed waiter, or sleeps when
 * none is installed.
 */
#include "store/pacing.h"

#include <chrono>
#include <thread>

namespace store {

namespace {

double paceScale = 1.0;
std::function<void(int)> installedWaiter;

} // namespace

void pause(int ms) {
    // Truncates toward zero: at scale 0.5 a 1 ms wait becomes 0 and returns at once.
    int scaled = int(ms * paceScale);
    if (scaled <= 0) return;
    if (installedWaiter)
        installedWaiter(scaled);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
}

void setWaiter(std::function<void(int)> waiter) {
    installedWaiter = std::move(waiter);
}

void setPaceScale(double scale) {
    paceScale = scale;
}

} // namespace store
