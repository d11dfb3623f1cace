#pragma once
// Progress reporting from operations to whatever bar a window shows. Operations never wait on purpose:
// the window repaints its bar as each call arrives.
#include <functional>

namespace store {

// (done, total).
using Progress = std::function<void(int done, int total)>;

} // namespace store
