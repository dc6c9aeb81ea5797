#pragma once

// The one way a test waits: for a task to finish, or for a condition to hold, looked at again
// on every emission of a signal or, where no signal announces it, at intervals. Events are
// handled meanwhile, so the product's coroutines, timers and processes go on.

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

#include "core/condition_wait.h"

// How long a test waits for what it expects: a deadline for a test that fails, never a speed.
// Under Wine a process start alone takes 100 ms, and the first one far longer.
inline constexpr std::chrono::seconds testDeadline{30};

// Handles events until `condition` holds, looking again at every emission of `signal`; false
// when it still does not hold once `limit` has passed on the monotonic clock.
template <typename Sender, typename Signal, typename Condition>
bool waitUntil(Sender* sender, Signal signal, Condition condition,
               std::chrono::milliseconds limit = testDeadline) {
    return QCoro::waitFor(waitForCondition(sender, signal, std::move(condition),
                                           QDeadlineTimer(limit, Qt::PreciseTimer)));
}

// The same for a state no signal announces (a file, a process, what a window shows): looks at
// it every `interval`, a longer one for a look that costs much, such as a screen capture.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = testDeadline,
               std::chrono::milliseconds interval = std::chrono::milliseconds(10)) {
    QTimer look;
    look.start(interval);
    return waitUntil(&look, &QTimer::timeout, std::move(condition), limit);
}

// Handles events for `window` and gives whether `condition` held all along: for a test that
// nothing happens meanwhile, the one wait whose length is what the test is about.
template <typename Condition>
bool holdsFor(Condition condition, std::chrono::milliseconds window) {
    return !waitUntil([&condition] { return !condition(); }, window);
}

// QCoro::waitFor that raises the task's error in the test: QCoro 0.8's own waitFor never returns
// when the awaited task throws. Results need not be default-constructible. No deadline of its
// own: the task keeps references into the test, so it may not be left behind half-way; the
// product's own deadlines end it, and CTest's watchdog a task that never ends.
template <typename T>
T waitForTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<> inner, std::exception_ptr& caught) -> QCoro::Task<> {
            try {
                co_await std::move(inner);
            } catch (...) {
                caught = std::current_exception();
            }
        }(std::move(task), error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> result = QCoro::waitFor(
            [](QCoro::Task<T> inner, std::exception_ptr& caught) -> QCoro::Task<std::optional<T>> {
                try {
                    co_return std::optional<T>(co_await std::move(inner));
                } catch (...) {
                    caught = std::current_exception();
                }
                co_return std::nullopt;
            }(std::move(task), error));
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}
