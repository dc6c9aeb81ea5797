/*
 * Waits for a QCoro task by wrapping it in a coroutine that catches its exception, so that the
 * wait ends normally and the error is thrown again in the caller.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

// QCoro::waitFor that raises the task's error in the test: QCoro 0.8's own waitFor never returns
// when the awaited task throws.
template <typename T>
T waitOrThrow(QCoro::Task<T> task) {
    std::exception_ptr error;
    // Captures nothing and takes both values as parameters, which the coroutine keeps itself; the
    // reference stays valid because waitFor blocks this function.
    auto guarded = [](QCoro::Task<T> inner,
                      std::exception_ptr& caught) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(inner);
        } catch (...) {
            caught = std::current_exception();
        }
        co_return std::nullopt;
    };
    std::optional<T> result = QCoro::waitFor(guarded(std::move(task), error));
    if (error) std::rethrow_exception(error);
    // Without an error the result is set, so it can be read unchecked.
    return std::move(*result);
}

inline void waitOrThrow(QCoro::Task<> task) {
    std::exception_ptr error;
    auto guarded = [](QCoro::Task<> inner, std::exception_ptr& caught) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            caught = std::current_exception();
        }
    };
    QCoro::waitFor(guarded(std::move(task), error));
    if (error) std::rethrow_exception(error);
}
