/*
 * Builds a single centred column from the release data: tile, title, version, optional notes,
 * download button and a closing line. The column sits in a scroll area that fills the screen, and
 * the screen paints the background. The notes are drawn from a text document that reports its
 * height for a given width, so the layouts can wrap it. The only action is the download button,
 * which runs the callback given at construction.
 */
#include "ui/update/update_required_screen.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "ui/controls/app_button.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/rounded_box.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

constexpr int notesBoxMaxWidth = 400;
constexpr int notesPadding = 16;
const TextStyle notesStyle{14, 400, Palette::textPrimary};

// The release notes as plain text, line breaks kept, each line 1.5 times the text size high.
class NotesText : public QWidget {
public:
    NotesText(const QString& notes, int maxWidth, QWidget* parent)
        : QWidget(parent), m_maxWidth(maxWidth) {
        // Without a margin the document's size is exactly that of the text; the box around it
        // supplies the padding.
        m_document.setDocumentMargin(0);
        m_document.setDefaultFont(notesStyle.font());
        m_document.setPlainText(notes);
        QTextCursor everything(&m_document);
        everything.select(QTextCursor::Document);
        QTextBlockFormat lines;
        // At text size 14 each line is 21 high, whatever the font's own line height.
        lines.setLineHeight(notesStyle.size * 1.5, QTextBlockFormat::FixedHeight);
        everything.mergeBlockFormat(lines);
        QTextCharFormat colour;
        // Set in the document because drawContents does not take the text colour from this widget.
        colour.setForeground(QColor::fromRgb(notesStyle.colour));
        everything.mergeCharFormat(colour);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Lets the layout ask heightForWidth, since narrower notes wrap into more lines.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(notes);
    }

    QString text() const { return m_document.toPlainText(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Measuring changes the document's wrap width, hence the mutable member. Each method that
        // depends on the width sets it anew. Three unwrapped lines give 63.
        m_document.setTextWidth(width);
        return int(std::ceil(m_document.size().height()));
    }
    // As wide as the longest line, up to the box's limit.
    QSize sizeHint() const override {
        // A width of -1 turns wrapping off, so the ideal width is that of the longest line. With a
        // limit of 368, a line of 520 gives 368 and wraps, while one of 120.4 gives 121.
        m_document.setTextWidth(-1);
        const int width = std::min(int(std::ceil(m_document.idealWidth())), m_maxWidth);
        return {width, heightForWidth(width)};
    }
    // The width may shrink to nothing, but the height stays at least what the text needs at its
    // full width.
    QSize minimumSizeHint() const override { return {0, heightForWidth(m_maxWidth)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The last measurement may have used another width, so the real one is set before drawing.
        m_document.setTextWidth(width());
        m_document.drawContents(&painter);
    }

private:
    mutable QTextDocument m_document;
    int m_maxWidth;
};

QWidget* makeTile(QWidget* parent) {
    auto* tile = new RoundedBox(QColor::fromRgb(Palette::brandSoft), 20, std::nullopt, parent);
    tile->setFixedSize(80, 80);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new IconLabel(Icon::download, 40, Palette::brand, tile), 0, Qt::AlignCenter);
    return tile;
}

QWidget* makeVersionPill(const QString& version, QWidget* parent) {
    auto* pill = new RoundedBox(QColor::fromRgb(Palette::brandSoft), 12, std::nullopt, parent);
    auto* layout = new QVBoxLayout(pill);
    layout->setContentsMargins(12, 4, 12, 4);
    // Version 2.1.0 appears as "v2.1.0", while the accessible name spells out "Version 2.1.0".
    layout->addWidget(TextStyle{14, 600, Palette::brand}.makeLabel(u'v' + version, pill));
    pill->setAccessibleName(QStringLiteral("Version ") + version);
    return pill;
}

QWidget* makeNotesBox(const QString& notes, QWidget* parent) {
    auto* box = new RoundedBox(QColor::fromRgb(Palette::surface), 12,
                               QColor::fromRgb(Palette::border), parent);
    box->setMaximumWidth(notesBoxMaxWidth);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(notesPadding, notesPadding, notesPadding, notesPadding);
    layout->setSpacing(0);
    layout->addWidget(
        TextStyle{13, 600, Palette::textSecondary}.makeLabel(QStringLiteral("What's New"), box), 0,
        Qt::AlignLeft);
    layout->addSpacing(8);
    // The text may be 400 - 2 * 16 = 368 wide, so that with its padding it just fits the box's
    // maximum. Both values come from the same constants and must stay in step.
    layout->addWidget(new NotesText(notes, notesBoxMaxWidth - 2 * notesPadding, box));
    return box;
}

}  // namespace

UpdateRequiredScreen::UpdateRequiredScreen(const UpdateInfo& release,
                                           std::function<void()> onDownload, QWidget* parent)
    : QWidget(parent), m_release(release) {
    // Created without a parent; adding it to the layout of the scrolled content below hands over
    // its ownership.
    m_column = new QWidget;
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeTile(m_column), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(TextStyle{24, 600, Palette::textPrimary}.makeLabel(
                          QStringLiteral("New Version Available"), m_column),
                      0, Qt::AlignHCenter);
    column->addSpacing(8);
    m_versionPill = makeVersionPill(release.version, m_column);
    column->addWidget(m_versionPill, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // Without notes there is no box, and the spacings before and after it add up to 40 between the
    // version and the button.
    if (!release.releaseNotes.isEmpty()) {
        m_notesBox = makeNotesBox(release.releaseNotes, m_column);
        column->addWidget(m_notesBox, 0, Qt::AlignHCenter);
    }
    column->addSpacing(24);
    m_download =
        new AppButton(QStringLiteral("Download Update"), AppButtonVariant::primary, m_column);
    m_download->setLeadingIcon(Icon::download);
    m_download->setFixedWidth(240);
    m_download->setAction(std::move(onDownload));
    column->addWidget(m_download, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(TextStyle{12, 400, Palette::textMuted}.makeLabel(
                          QStringLiteral("Please update to continue using the app."), m_column),
                      0, Qt::AlignHCenter);

    // Long notes scroll rather than push the button out of the window.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* centred = new QVBoxLayout(content);
    centred->setContentsMargins(32, 32, 32, 32);
    centred->addWidget(m_column, 0, Qt::AlignCenter);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content follows the viewport's size, so a short column stays centred in a large window;
    // once it needs more height than the viewport has, it scrolls.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}

void UpdateRequiredScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgb(Palette::background));
}
