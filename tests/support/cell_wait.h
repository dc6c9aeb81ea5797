#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <chrono>

#include "core/cell.h"
#include "core/condition_wait.h"

// Handles events until the condition holds; false when it still does not after 30 seconds (a
// deadline for a test that fails, not a speed: under Wine a process start alone takes 100 ms).
template <typename Condition>
bool waitUntil(Cell& cell, Condition condition) {
    using namespace std::chrono_literals;
    return QCoro::waitFor(
        waitForCondition(&cell, &Cell::changed, condition, QDeadlineTimer(30s, Qt::PreciseTimer)));
}
