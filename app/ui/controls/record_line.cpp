/*
 * Shows a line of text with a button that opens a folder. Both public constructors choose text,
 * colour and wrapping, then delegate to the private one, which builds the row.
 */
#include "ui/controls/record_line.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/text_button.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

RecordLine::RecordLine(std::function<void()> openFolder, QWidget* parent)
    : RecordLine(QStringLiteral("Saved to the provisioning record"), Palette::textMuted, false,
                 std::move(openFolder), parent) {}

RecordLine::RecordLine(const QString& reason, std::function<void()> openFolder, QWidget* parent)
    // A reason may be long: it wraps in the width the button leaves.
    : RecordLine(QStringLiteral("Not saved to the provisioning record: ") + reason, Palette::danger,
                 true, std::move(openFolder), parent) {}

RecordLine::RecordLine(QString text, QRgb colour, bool wraps, std::function<void()> openFolder,
                       QWidget* parent)
    : QWidget(parent), m_text(std::move(text)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    // Reads m_text because the text parameter has already been moved from.
    QLabel* label = TextStyle{13, 400, colour}.makeLabel(m_text, this);
    label->setWordWrap(wraps);
    // A wrapping label takes all the width the button leaves; a short one keeps its own, and the
    // stretch at the end holds the button next to it.
    row->addWidget(label, wraps ? 1 : 0);
    m_open = new TextButton(Icon::folder, QStringLiteral("Open folder"), this);
    connect(m_open, &QAbstractButton::clicked, this, std::move(openFolder));
    row->addWidget(m_open, 0, Qt::AlignTop);
    if (!wraps) row->addStretch();
}

QString RecordLine::text() const { return m_text; }
