/*
 * Checks how cells compute, keep, drop and announce their values, with computations that finish
 * only when a test says so. A watch on a cell calls the fixture's computation, which suspends
 * until the test settles it by index; the result then reaches the cell and the test waits on the
 * cell's changed signal. Indexes follow the order in which computations started, so a test can let
 * an older one finish after a newer one. After an invalidation of a watched cell, a test must wait
 * for the next computation to start before settling it.
 */
#include "core/async_cell.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/app_error.h"
#include "core/lazy_cell.h"
#include "core/value_cell.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// One computation that the test settles by hand.
class PendingComputation : public QObject {
    Q_OBJECT
signals:
    // Carries no result: the outcome is stored in the entry beforehand, and the signal only wakes
    // the coroutine waiting for it.
    void settled();
};

// Computations of an integer cell that wait until the test settles them, in any order.
class ManualComputations {
public:
    // A QCoro task runs at once up to its first suspension, so the entry exists and the signal is
    // being awaited by the time the caller gets the task back. That is why started() rises
    // immediately and a test may settle right after a watch.
    QCoro::Task<int> next() {
        // This reference is used again after the suspension, when further computations may have
        // been added. It stays valid because appending to a deque does not move its elements.
        auto& entry = m_entries.emplace_back();
        entry.pending = std::make_unique<PendingComputation>();
        co_await qCoro(entry.pending.get(), &PendingComputation::settled);
        // Rethrowing from the stored pointer keeps the concrete exception type, which the tests of
        // failedWith depend on.
        if (entry.error) std::rethrow_exception(entry.error);
        co_return entry.value;
    }

    // Entries are never removed, so this counts every computation ever started, settled or not,
    // and an index keeps its meaning for the whole test.
    int started() const { return static_cast<int>(m_entries.size()); }

    // The value is written before the signal, so the resumed coroutine finds it in place. An index
    // that has not started yet makes at() throw std::out_of_range.
    void succeed(int index, int value) {
        m_entries.at(index).value = value;
        emit m_entries.at(index).pending->settled();
    }

    void fail(int index, QString error) { failWith(index, AppError(std::move(error))); }

    // The error is taken by its own type, since make_exception_ptr stores the static type of its
    // argument. Passed as an AppError, a derived error would be sliced and its kind lost.
    template <typename Error>
    void failWith(int index, Error error) {
        m_entries.at(index).error = std::make_exception_ptr(std::move(error));
        emit m_entries.at(index).pending->settled();
    }

private:
    struct Entry {
        std::unique_ptr<PendingComputation> pending;
        int value = 0;
        // Null means success, in which case value is returned.
        std::exception_ptr error;
    };
    std::deque<Entry> m_entries;
};

// The computations belong to the fixture and the cells are locals of each test, so a cell is
// destroyed before the computations its callback refers to.
class AsyncCellTest : public ::testing::Test {
protected:
    // The cell is built directly in the caller's variable; nothing is copied or moved, which a
    // QObject would not permit.
    AsyncCell<int> makeCell(CellLifetime lifetime, QList<Cell*> dependencies = {}) {
        return AsyncCell<int>([this] { return computations.next(); }, lifetime, dependencies);
    }

    ManualComputations computations;
};

}  // namespace

TEST_F(AsyncCellTest, NothingIsComputedBeforeTheFirstWatch) {
    auto cell = makeCell(CellLifetime::kept);
    EXPECT_EQ(computations.started(), 0);
    EXPECT_FALSE(cell.current().computing);

    const CellWatch watch = cell.watch();
    // No event loop runs between the watch and this check: the first computation starts inside
    // watch(), unlike one caused by an invalidation.
    EXPECT_EQ(computations.started(), 1);
    // Loading means computing with nothing to show yet; once there is a value or an error, the
    // same activity counts as recomputing.
    EXPECT_TRUE(cell.current().isLoading());

    computations.succeed(0, 7);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_EQ(cell.current().value, 7);
    EXPECT_FALSE(cell.current().error);
}

TEST_F(AsyncCellTest, FailureLeavesTheErrorText) {
    auto cell = makeCell(CellLifetime::kept);
    const CellWatch watch = cell.watch();
    computations.fail(0, "ADB not found in PATH");
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_EQ(cell.current().error, "ADB not found in PATH");
    EXPECT_FALSE(cell.current().value);
}

// An error of a kind of its own, as the layers above raise them.
class NoDeviceAnswered : public AppError {
public:
    NoDeviceAnswered() : AppError(QStringLiteral("no device answered")) {}
};

// Runs one cell through three results: a derived error, a plain AppError with the same text, then
// a value. The kind must follow each result and not the text.
TEST_F(AsyncCellTest, FailureKeepsItsKindBesideTheText) {
    auto cell = makeCell(CellLifetime::kept);
    const CellWatch watch = cell.watch();
    computations.failWith(0, NoDeviceAnswered());
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_EQ(cell.current().error, "no device answered");
    EXPECT_TRUE(cell.current().failedWith<NoDeviceAnswered>());
    // A base class of the thrown type matches as well, as in a catch clause.
    EXPECT_TRUE(cell.current().failedWith<AppError>());
    EXPECT_FALSE(cell.current().failedWith<std::runtime_error>());

    // An error of another kind with the same words is not taken for it.
    cell.invalidate();
    // Invalidation only schedules the recomputation. Settling index 1 before it has started would
    // throw, so the test first lets the event loop get there.
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return computations.started() == 2; }));
    computations.fail(1, "no device answered");
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_FALSE(cell.current().failedWith<NoDeviceAnswered>());

    // A value clears the failure and its kind.
    cell.invalidate();
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return computations.started() == 3; }));
    computations.succeed(2, 5);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_FALSE(cell.current().error);
    EXPECT_FALSE(cell.current().failedWith<AppError>());
}

// Value and error are not exclusive: after the failure the cell holds 3 and "timed out" together,
// so code that reads a value must not take it as proof that the latest computation succeeded.
TEST_F(AsyncCellTest, FailedRecomputationKeepsTheEarlierValueBesideItsError) {
    auto cell = makeCell(CellLifetime::kept);
    const CellWatch watch = cell.watch();
    computations.succeed(0, 3);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));

    cell.invalidate();
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return computations.started() == 2; }));
    computations.fail(1, "timed out");
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_EQ(cell.current().error, "timed out");
    EXPECT_EQ(cell.current().value, 3);

    // The next value replaces both.
    cell.invalidate();
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return computations.started() == 3; }));
    computations.succeed(2, 4);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_EQ(cell.current().value, 4);
    EXPECT_FALSE(cell.current().error);
}

// The count is read straight after each call, so the signal must be emitted inside invalidate()
// and not from the event loop.
TEST_F(AsyncCellTest, InvalidationIsAnnouncedWatchedOrNot) {
    auto cell = makeCell(CellLifetime::droppedWhenUnwatched);
    int announced = 0;
    QObject::connect(&cell, &Cell::invalidated, [&] { ++announced; });
    cell.invalidate();
    EXPECT_EQ(announced, 1);
    const CellWatch watch = cell.watch();
    cell.invalidate();
    EXPECT_EQ(announced, 2);
    computations.succeed(0, 1);
}

struct EarlierContent {
    const char* name;
    bool earlierFailed;
};

// Combines the fixture with the parameter interface alone; TestWithParam would bring in a second
// Test base.
class AsyncCellRecomputation : public AsyncCellTest,
                               public ::testing::WithParamInterface<EarlierContent> {};

TEST_P(AsyncCellRecomputation, KeepsTheEarlierContentFlaggedUntilTheNewResult) {
    auto cell = makeCell(CellLifetime::droppedWhenUnwatched);
    const CellWatch watch = cell.watch();
    if (GetParam().earlierFailed) {
        computations.fail(0, "timed out");
    } else {
        computations.succeed(0, 1);
    }
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    // A copy, because the invalidation below changes the cell's own state and the comparison needs
    // what was there before.
    const AsyncValue<int> earlier = cell.current();

    cell.invalidate();
    EXPECT_TRUE(cell.current().isRecomputing());
    EXPECT_FALSE(cell.current().isLoading());
    EXPECT_EQ(cell.current().value, earlier.value);
    EXPECT_EQ(cell.current().error, earlier.error);
    // The recomputation starts from the event loop, not inside invalidate().
    EXPECT_EQ(computations.started(), 1);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return computations.started() == 2; }));

    computations.succeed(1, 2);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return !cell.current().computing; }));
    EXPECT_EQ(cell.current().value, 2);
    EXPECT_FALSE(cell.current().error);
}

INSTANTIATE_TEST_SUITE_P(Cells, AsyncCellRecomputation,
                         ::testing::Values(EarlierContent{"earlierValue", false},
                                           EarlierContent{"earlierError", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first computation is still pending when the second starts, so both are open at once.
// Settling 1 and then 0 delivers 20 before 10; a cell that took whatever arrived last would end at
// 10.
TEST_F(AsyncCellTest, InvalidationDuringAComputationKeepsOnlyTheNewestResult) {
    auto cell = makeCell(CellLifetime::kept);
    const CellWatch watch = cell.watch();
    cell.invalidate();
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return computations.started() == 2; }));

    computations.succeed(1, 20);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return cell.current().value == 20; }));
    computations.succeed(0, 10);  // the older computation ends last
    // Gives the outdated result its chance to arrive; without this the check could pass merely
    // because 10 had not been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(cell.current().value, 20);
    EXPECT_FALSE(cell.current().computing);
}

TEST_F(AsyncCellTest, InvalidationsBeforeTheNextFrameRunOneComputation) {
    auto cell = makeCell(CellLifetime::kept);
    const CellWatch watch = cell.watch();
    computations.succeed(0, 1);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return cell.current().value == 1; }));

    cell.invalidate();
    cell.invalidate();
    // Waits for at least two so that a surplus computation does not turn into a timeout; the exact
    // count is checked after the remaining events have run.
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return computations.started() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(computations.started(), 2);
}

TEST_F(AsyncCellTest, InvalidationWhileUnwatchedWaitsForTheNextWatch) {
    auto cell = makeCell(CellLifetime::kept);
    CellWatch watch = cell.watch();
    computations.succeed(0, 1);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return cell.current().value == 1; }));
    watch.release();

    cell.invalidate();
    QCoreApplication::processEvents();
    EXPECT_EQ(computations.started(), 1);
    EXPECT_FALSE(cell.current().computing);

    // The missed invalidation is remembered: this watch starts computation two at once, without
    // the event loop, and the old value 1 stays visible meanwhile. A kept cell that was not
    // invalidated starts nothing here.
    watch = cell.watch();
    EXPECT_EQ(computations.started(), 2);
    EXPECT_TRUE(cell.current().isRecomputing());
    EXPECT_EQ(cell.current().value, 1);
}

struct LifetimeCase {
    const char* name;
    CellLifetime lifetime;
    bool keepsValue;
};

class AsyncCellLifetime : public AsyncCellTest,
                          public ::testing::WithParamInterface<LifetimeCase> {};

// Two watches are taken, and only the release of the last one may drop the value. Moving a watch
// hands over its claim, so the count neither falls nor rises.
TEST_P(AsyncCellLifetime, LastWatcherGoingKeepsOrDropsTheValue) {
    auto cell = makeCell(GetParam().lifetime);
    CellWatch first = cell.watch();
    CellWatch second = cell.watch();
    computations.succeed(0, 5);
    ASSERT_TRUE(waitUntil(&cell, &Cell::changed, [&] { return cell.current().value == 5; }));

    first.release();
    EXPECT_EQ(cell.current().value, 5) << "another watcher remains";
    CellWatch moved = std::move(second);
    EXPECT_EQ(cell.current().value, 5) << "moving a watch keeps it";
    moved.release();

    const CellWatch again = cell.watch();
    if (GetParam().keepsValue) {
        EXPECT_EQ(computations.started(), 1);
        EXPECT_EQ(cell.current().value, 5);
        EXPECT_FALSE(cell.current().computing);
    } else {
        EXPECT_EQ(computations.started(), 2);
        // Loading and not recomputing shows that the 5 is really gone, not just out of date.
        EXPECT_TRUE(cell.current().isLoading());
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, AsyncCellLifetime,
                         ::testing::Values(LifetimeCase{"kept", CellLifetime::kept, true},
                                           LifetimeCase{"droppedWhenUnwatched",
                                                        CellLifetime::droppedWhenUnwatched, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The computation outlives the interest in it: its entry belongs to the fixture and still settles
// with 3. The cell must neither store that result nor remain marked as computing.
TEST_F(AsyncCellTest, ResultOfAComputationDroppedWithTheCellIsIgnored) {
    auto cell = makeCell(CellLifetime::droppedWhenUnwatched);
    CellWatch watch = cell.watch();
    watch.release();
    computations.succeed(0, 3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cell.current().hasContent());
    EXPECT_FALSE(cell.current().computing);
}

TEST_F(AsyncCellTest, ChangeOfAWatchedCellRecomputesTheDependent) {
    // Declared before the cell that depends on it, and therefore destroyed after it.
    ValueCell<int> base(3);
    // The awaited part is settled with 0 both times, so the result shows only the base: 3 * 10 + 0
    // = 30, then 4 * 10 + 0 = 40.
    AsyncCell<int> derived(
        [&]() -> QCoro::Task<int> { co_return base.get() * 10 + co_await computations.next(); },
        CellLifetime::droppedWhenUnwatched, {&base});
    const CellWatch watch = derived.watch();
    // Watching the dependent cell also watches its dependency.
    EXPECT_TRUE(base.isWatched());
    computations.succeed(0, 0);
    ASSERT_TRUE(waitUntil(&derived, &Cell::changed, [&] { return derived.current().value == 30; }));

    base.set(4);
    // The dependent is flagged within set(), while its new computation starts later from the event
    // loop; until that ends it still shows 30.
    EXPECT_TRUE(derived.current().isRecomputing());
    EXPECT_EQ(derived.current().value, 30);
    ASSERT_TRUE(waitUntil(&derived, &Cell::changed, [&] { return computations.started() == 2; }));
    computations.succeed(1, 0);
    ASSERT_TRUE(waitUntil(&derived, &Cell::changed, [&] { return derived.current().value == 40; }));
}

TEST(LazyCell, CreatesOnFirstUseOnceAndDisposesAtTeardown) {
    int created = 0;
    QList<int> disposed;
    {
        // The factory numbers what it creates, so the 1 found in disposed at the end proves that
        // the one object created was disposed of, and only once.
        LazyCell<int> cell([&] { return std::make_unique<int>(++created); },
                           [&](int& value) { disposed.append(value); });
        EXPECT_EQ(created, 0);
        const CellWatch watch = cell.watch();
        EXPECT_EQ(created, 1);
        EXPECT_EQ(cell.get(), 1);
        EXPECT_EQ(created, 1);
        EXPECT_TRUE(disposed.isEmpty());
    }
    EXPECT_EQ(disposed, QList<int>{1});
}

// Factory and disposer share one counter, so a call of either would show.
TEST(LazyCell, NeverUsedIsNeitherCreatedNorDisposed) {
    int calls = 0;
    {
        LazyCell<int> cell(
            [&] {
                ++calls;
                return std::make_unique<int>(0);
            },
            [&](int&) { ++calls; });
    }
    EXPECT_EQ(calls, 0);
}

TEST(ValueCell, WritingReplacesTheValueAndTellsWatchers) {
    // An empty optional is an ordinary value to this cell: setting it replaces the serial and
    // emits changed like any other write, hence two changes.
    ValueCell<std::optional<QString>> cell;
    const CellWatch watch = cell.watch();
    int changes = 0;
    QObject::connect(&cell, &Cell::changed, [&] { ++changes; });
    cell.set(QString("emulator-5554"));
    EXPECT_EQ(cell.get(), "emulator-5554");
    cell.set(std::nullopt);
    EXPECT_FALSE(cell.get());
    EXPECT_EQ(changes, 2);
}

#include "async_cell_test.moc"
