#pragma once

#include "ui/controls/rounded_box.h"

class QLabel;
class TextButton;

// The raw text of a failure in a white box, in the monospace face and selectable, so that it can
// be quoted as it is. A collapsible box shows only the first line of a longer text, with a small
// button that shows the rest and hides it again.
class ErrorTextBox : public RoundedBox {
    Q_OBJECT
public:
    ErrorTextBox(const QString& text, bool collapsible, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QLabel* label() const { return m_label; }
    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    // The show-more button; nothing when the whole text always shows.
    TextButton* expandButton() const { return m_expand; }

private:
    QString m_text;
    QString m_firstLine;
    bool m_collapsed = false;
    QLabel* m_label;
    TextButton* m_expand = nullptr;
};
