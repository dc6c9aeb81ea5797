#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <chrono>

#include "core/cell.h"
#include "core/condition_wait.h"

// Handles events until the condition holds; false when it still does not after five seconds.
template <typename Condition>
bool waitUntil(Cell& cell, Condition condition) {
    using namespace std::chrono_literals;
    return QCoro::waitFor(
        waitForCondition(&cell, &Cell::changed, condition, QDeadlineTimer(5s, Qt::PreciseTimer)));
}
