#pragma once
#include <functional>

// Shared by the window tests: one QApplication for the whole test program
// (made by a gtest environment in qt_test_support.cpp) and an event pump.
namespace uitest {

constexpr int kPumpTimeoutMs = 20000;

// Runs the Qt event loop until done() holds; false when timeoutMs passed first.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = kPumpTimeoutMs);

} // namespace uitest
