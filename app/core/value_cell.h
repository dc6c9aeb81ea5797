#pragma once

#include <utility>

#include "core/cell.h"

// A cell that holds what was last written to it, for the whole run.
template <typename T>
class ValueCell final : public Cell {
public:
    explicit ValueCell(T initial = T{}, QObject* parent = nullptr)
        : Cell(parent), m_value(std::move(initial)) {}

    const T& get() const { return m_value; }

    void set(T value) {
        m_value = std::move(value);
        emit changed();
    }

protected:
    void firstWatcherCame() override {}

private:
    T m_value;
};
