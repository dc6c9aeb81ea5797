/*
 * Counts the handles that watch() gives out: the first one calls firstWatcherCame(), and the end
 * of the last one calls lastWatcherWent().
 */
#include "core/cell.h"

#include <utility>

CellWatch::CellWatch(CellWatch&& other) noexcept : m_cell(std::exchange(other.m_cell, nullptr)) {}

CellWatch& CellWatch::operator=(CellWatch&& other) noexcept {
    if (this != &other) {
        release();
        m_cell = std::exchange(other.m_cell, nullptr);
    }
    return *this;
}

CellWatch::~CellWatch() { release(); }

void CellWatch::release() {
    // Emptied before unwatch() runs, so a second release, or the destructor after one, finds null
    // and lowers no count twice.
    if (Cell* cell = std::exchange(m_cell, nullptr)) cell->unwatch();
}

CellWatch Cell::watch() {
    if (m_watchers++ == 0) firstWatcherCame();
    return CellWatch(this);
}

void Cell::unwatch() {
    if (--m_watchers == 0) lastWatcherWent();
}
