#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <limits>
#include <memory>

namespace condition_wait_detail {

// Suspends until the sender emits the signal or the deadline's timer fires, whichever comes
// first. The coroutine is resumed from the event loop, never inside the emission, so that it may
// delete the sender (a finished QProcess) right away.
template <typename Sender, typename Signal>
class SignalOrDeadline {
public:
    SignalOrDeadline(Sender* sender, Signal signal, QDeadlineTimer deadline)
        : m_sender(sender), m_signal(signal), m_deadline(deadline) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting) {
        m_context = std::make_unique<QObject>();
        const QPointer<QObject> alive(m_context.get());
        auto wake = [this, awaiting, alive] {
            if (m_woken) return;
            m_woken = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [awaiting, alive] {
                    if (alive) awaiting.resume();  // else the waiting coroutine was destroyed
                },
                Qt::QueuedConnection);
        };
        // A slot without parameters: QCoro's signal wait binds a null reference to the
        // QPrivateSignal argument of such signals.
        QObject::connect(m_sender, m_signal, m_context.get(), wake);
        if (!m_deadline.isForever()) {
            auto* timer = new QTimer(m_context.get());
            timer->setTimerType(Qt::PreciseTimer);
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, m_context.get(), wake);
            timer->start(intervalUntil(m_deadline));
        }
    }

    void await_resume() { m_context.reset(); }

private:
    static std::chrono::milliseconds intervalUntil(QDeadlineTimer deadline) {
        using std::chrono::milliseconds;
        const auto remaining = deadline.remainingTimeAsDuration();
        const milliseconds longest{std::numeric_limits<int>::max()};
        if (remaining >= longest) return longest;
        return std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(remaining));
    }

    Sender* m_sender;
    Signal m_signal;
    QDeadlineTimer m_deadline;
    std::unique_ptr<QObject> m_context;  // owns the connections and the timer
    bool m_woken = false;
};

}  // namespace condition_wait_detail

// Waits without blocking the thread until `done()` holds, looking again at every emission of
// `signal`. Gives false once the deadline has passed on the monotonic clock, never before: a
// timer that fires early only leads to another look. QDeadlineTimer::Forever waits without end.
template <typename Sender, typename Signal, typename Condition>
QCoro::Task<bool> waitForCondition(Sender* sender, Signal signal, Condition done,
                                   QDeadlineTimer deadline) {
    while (!done()) {
        if (deadline.hasExpired()) co_return false;
        co_await condition_wait_detail::SignalOrDeadline<Sender, Signal>(sender, signal, deadline);
    }
    co_return true;
}
