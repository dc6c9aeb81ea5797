// SIGINT and SIGTERM reach the event loop, counted, while an InterruptSignals lives.
#include "cli/interrupt_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "wait_for.h"

namespace {

using namespace std::chrono_literals;

TEST(InterruptSignals, ArriveOnTheEventLoopCounted) {
    InterruptSignals interrupts;
    QList<int> counts;
    QObject::connect(&interrupts, &InterruptSignals::received,
                     [&](int count) { counts.append(count); });
    std::raise(SIGINT);
    std::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return counts.size() == 2; }));
    EXPECT_EQ(counts, (QList<int>{1, 2}));
    EXPECT_EQ(interrupts.count(), 2);
}

// A terminal's Ctrl-C also reaches a child forked for a command before it has moved to a group
// of its own; it is the program's signal, not one more.
TEST(InterruptSignals, AForkedChildDoesNotCountForTheProgram) {
    InterruptSignals interrupts;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::raise(SIGINT);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child was ended by the signal";
    // What the child did is already in the program's hands: a short look finds nothing.
    EXPECT_TRUE(holdsFor([&] { return interrupts.count() == 0; }, 200ms));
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
