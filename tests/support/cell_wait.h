#pragma once

#include <QCoro/QCoroSignal>
#include <chrono>

#include "core/cell.h"

// Handles events until the condition holds; false after five seconds without a change of the
// cell.
template <typename Condition>
bool waitUntil(Cell& cell, Condition condition) {
    using namespace std::chrono_literals;
    while (!condition()) {
        if (!QCoro::waitFor(qCoro(&cell, &Cell::changed, 5s))) return condition();
    }
    return true;
}
