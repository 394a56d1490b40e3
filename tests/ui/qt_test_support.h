#pragma once
#include <QApplication>
#include <QTimer>

#include <functional>

// Shared by the window tests: one QApplication for the whole test program
// (made by a gtest environment in qt_test_support.cpp) and an event pump.
namespace uitest {

constexpr int kPumpTimeoutMs = 20000;

// Runs the Qt event loop until done() holds; false when timeoutMs passed first.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = kPumpTimeoutMs);

// Runs open(), which shows a modal Dialog and returns once it has closed; while
// it is open, act(dialog) is called every 10 ms from its event loop.
template <typename Dialog, typename Act>
void whileModal(const std::function<void()>& open, Act act)
{
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            act(*dialog);
    });
    driver.start();
    open();
    driver.stop();
}

} // namespace uitest
