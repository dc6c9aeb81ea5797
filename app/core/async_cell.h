#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/app_error.h"
#include "core/cell.h"

// What an asynchronous cell shows: nothing yet, a value or an error, and whether a computation
// is running. A recomputation keeps the earlier value or error until its own result arrives; a
// failed one keeps the earlier value beside its error.
template <typename T>
struct AsyncValue {
    // The newest value computed; a later failure leaves it in place.
    std::optional<T> value;
    // The text of the newest computation's failure, when the newest result is one.
    std::optional<QString> error;
    // That failure itself, so that code decides by its kind, never by its text.
    std::exception_ptr failure;
    bool computing = false;

    bool hasContent() const { return value.has_value() || error.has_value(); }
    // Whether the newest result is a failure of kind E.
    template <typename E>
    bool failedWith() const {
        if (!failure) return false;
        try {
            std::rethrow_exception(failure);
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }
    // Computed for the first time: no earlier value or error to show meanwhile.
    bool isLoading() const { return computing && !hasContent(); }
    bool isRecomputing() const { return computing && hasContent(); }
};

// A cell whose content is the result of an awaited computation. Only the newest computation's
// result is kept: each start and each invalidation moves the generation on, and a result of an
// older generation is dropped. Cells it depends on are watched from its first computation until
// it is dropped; a change of one of them marks it out of date.
template <typename T>
class AsyncCell final : public Cell {
public:
    using Compute = std::function<QCoro::Task<T>()>;

    AsyncCell(Compute compute, CellLifetime lifetime, QList<Cell*> dependencies = {},
              QObject* parent = nullptr)
        : Cell(parent),
          m_compute(std::move(compute)),
          m_lifetime(lifetime),
          m_dependencies(std::move(dependencies)) {}

    const AsyncValue<T>& current() const { return m_current; }

    // Marks the content out of date: recomputed before the next frame while watched, else when
    // it is next watched. A computation still running is abandoned.
    void invalidate() {
        ++m_generation;
        m_outOfDate = true;
        m_current.computing = isWatched();
        emit invalidated();
        if (!isWatched()) return;
        emit changed();
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_generation] {
                if (generation != m_generation) return;
                if (isWatched()) {
                    start();
                } else {
                    m_current.computing = false;
                }
            },
            Qt::QueuedConnection);
    }

protected:
    void firstWatcherCame() override {
        if (m_outOfDate || (!m_current.hasContent() && !m_current.computing)) start();
    }

    void lastWatcherWent() override {
        if (m_lifetime == CellLifetime::droppedWhenUnwatched) drop();
    }

private:
    void start() {
        const quint64 generation = ++m_generation;
        m_outOfDate = false;
        m_current.computing = true;
        watchDependencies();
        emit changed();
        settleWhenDone(this, generation, m_compute);
    }

    // Runs detached; the cell may be gone or have moved on by the time the result arrives.
    static QCoro::Task<> settleWhenDone(QPointer<AsyncCell> cell, quint64 generation,
                                        Compute compute) {
        std::optional<T> value;
        QString error;
        std::exception_ptr failure;
        try {
            value = co_await compute();
        } catch (const std::exception& caught) {
            error = errorText(caught);
            failure = std::current_exception();
        } catch (...) {
            error = QStringLiteral("Unknown error");
            failure = std::current_exception();
        }
        if (!cell || cell->m_generation != generation) co_return;
        if (value) {
            cell->m_current = AsyncValue<T>{std::move(value), std::nullopt, nullptr, false};
        } else {
            cell->m_current = AsyncValue<T>{std::move(cell->m_current.value), std::move(error),
                                            std::move(failure), false};
        }
        emit cell->changed();
    }

    void watchDependencies() {
        if (!m_dependencyWatches.empty()) return;
        for (Cell* dependency : m_dependencies) {
            m_dependencyWatches.push_back(dependency->watch());
            m_dependencyConnections.append(
                connect(dependency, &Cell::changed, this, [this] { invalidate(); }));
        }
    }

    void drop() {
        ++m_generation;
        m_current = {};
        m_outOfDate = false;
        for (const auto& connection : std::as_const(m_dependencyConnections)) {
            disconnect(connection);
        }
        m_dependencyConnections.clear();
        m_dependencyWatches.clear();
    }

    Compute m_compute;
    CellLifetime m_lifetime;
    QList<Cell*> m_dependencies;
    std::vector<CellWatch> m_dependencyWatches;
    QList<QMetaObject::Connection> m_dependencyConnections;
    AsyncValue<T> m_current;
    quint64 m_generation = 0;
    bool m_outOfDate = false;
};
