#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "core/cell.h"

// A cell whose object is created on first use and kept until the cell is torn down; the
// disposal step, when given, runs on the object just before it is destroyed.
template <typename T>
class LazyCell final : public Cell {
public:
    using Create = std::function<std::unique_ptr<T>()>;
    using Dispose = std::function<void(T&)>;

    explicit LazyCell(Create create, Dispose dispose = {}, QObject* parent = nullptr)
        : Cell(parent), m_create(std::move(create)), m_dispose(std::move(dispose)) {}

    ~LazyCell() override {
        if (m_object && m_dispose) m_dispose(*m_object);
    }

    T& get() {
        if (!m_object) m_object = m_create();
        return *m_object;
    }

    bool isCreated() const { return m_object != nullptr; }

protected:
    void firstWatcherCame() override { get(); }

private:
    Create m_create;
    Dispose m_dispose;
    std::unique_ptr<T> m_object;
};
