// SIGINT and SIGTERM reach the event loop, counted, while an InterruptSignals lives.
#include "cli/interrupt_signals.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <csignal>

namespace {

TEST(InterruptSignals, ArriveOnTheEventLoopCounted) {
    InterruptSignals interrupts;
    QList<int> counts;
    QObject::connect(&interrupts, &InterruptSignals::received,
                     [&](int count) { counts.append(count); });
    std::raise(SIGINT);
    std::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counts.size() == 2; }, 5000));
    EXPECT_EQ(counts, (QList<int>{1, 2}));
    EXPECT_EQ(interrupts.count(), 2);
}

TEST(InterruptSignals, DefaultHandlingComesBackAfterwards) {
    { InterruptSignals interrupts; }
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

}  // namespace
