#pragma once

#include <QObject>
#include <QPointer>

class Cell;

// Whether a cell keeps its content while nobody watches it.
enum class CellLifetime { kept, droppedWhenUnwatched };

// Keeps a cell watched for as long as it lives; moving it hands the watch on.
class [[nodiscard]] CellWatch {
public:
    CellWatch() = default;
    CellWatch(CellWatch&& other) noexcept;
    CellWatch& operator=(CellWatch&& other) noexcept;
    CellWatch(const CellWatch&) = delete;
    CellWatch& operator=(const CellWatch&) = delete;
    ~CellWatch();

    // Ends the watch now instead of at destruction.
    void release();

private:
    friend class Cell;
    explicit CellWatch(Cell* cell) : m_cell(cell) {}

    QPointer<Cell> m_cell;
};

// The part every state cell shares: counting its watchers and telling them about changes.
class Cell : public QObject {
    Q_OBJECT
public:
    // Watching a cell gives it content (computing it if it has none) and keeps that content
    // until the returned handle goes; changed() tells the watcher to redraw.
    CellWatch watch();
    bool isWatched() const { return m_watchers > 0; }

signals:
    void changed();
    // Marked out of date: its content is to be computed again.
    void invalidated();

protected:
    explicit Cell(QObject* parent) : QObject(parent) {}

    virtual void firstWatcherCame() = 0;
    virtual void lastWatcherWent() {}

private:
    friend class CellWatch;
    void unwatch();

    int m_watchers = 0;
};
