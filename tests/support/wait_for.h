#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

// QCoro::waitFor that raises the task's error in the test: QCoro 0.8's own waitFor never returns
// when the awaited task throws. Results need not be default-constructible.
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
