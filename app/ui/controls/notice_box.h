#pragma once

#include "ui/controls/icon_tile.h"
#include "ui/controls/rounded_box.h"

class QLabel;
class QVBoxLayout;

// A rounded box with one centred column: an icon tile, a title and a message. Owners add what
// follows (buttons, progress) to the column.
class NoticeBox : public RoundedBox {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border;
        IconTile::Look tile;
    };

    NoticeBox(Look look, const QString& title, const QString& message, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    Icon icon() const { return m_tile->icon(); }
    IconTile* tile() const { return m_tile; }

protected:
    QVBoxLayout* column() const { return m_column; }

private:
    IconTile* m_tile;
    QLabel* m_title;
    QLabel* m_message;
    QVBoxLayout* m_column;
};
