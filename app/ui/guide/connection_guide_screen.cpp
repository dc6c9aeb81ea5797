/*
 * Builds a static page of instructions from a table: guideSteps() holds the texts, and the
 * constructor turns each entry into a numbered card, in order. Below the cards come a note and a
 * bottom bar with one button. The page does not navigate by itself; pressing the button emits
 * continued(), and whoever is connected to that signal decides what follows. To add, drop or
 * reorder a step, edit the table alone, since numbers and cards follow from it.
 */
#include "ui/guide/connection_guide_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/app_button.h"
#include "ui/controls/icon_label.h"
#include "ui/controls/rounded_box.h"
#include "ui/guide/guide_step_card.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"
#include "ui/page/bottom_action_bar.h"

namespace {

// The texts of one card. Each entry of lines becomes a row of its own with a bullet in front, so
// the entries that start with "  - " are ordinary rows, indented only by their own text.
struct GuideStep {
    QString title;
    QString subtitle;
    QStringList lines;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// and the references taken in the loop below stay valid. The order here is the order on screen.
const QList<GuideStep>& guideSteps() {
    static const QList<GuideStep> steps = {
        {QStringLiteral("Enable Developer Mode"),
         QStringLiteral("Unlock hidden developer options"),
         {QStringLiteral("Open Settings > About Phone"),
          QStringLiteral("Find \"Build Number\" (may be under Software Info)"),
          QStringLiteral("Tap Build Number 7 times quickly"),
          QStringLiteral("Enter PIN/password if prompted"),
          QStringLiteral("You'll see \"You are now a developer!\"")}},
        {QStringLiteral("Enable USB Debugging"),
         QStringLiteral("Allow computer to communicate with device"),
         {QStringLiteral("Open Settings > System > Developer Options"),
          QStringLiteral("Scroll to find \"USB Debugging\""),
          QStringLiteral("Toggle USB Debugging ON"),
          QStringLiteral("Confirm the security prompt")}},
        {QStringLiteral("Connect Device via USB"),
         QStringLiteral("Use a data cable (not charge-only)"),
         {QStringLiteral("Connect Android device to this computer"),
          QStringLiteral("If prompted on device, tap \"Allow\" for USB debugging"),
          QStringLiteral("Check \"Always allow from this computer\" for convenience")}},
        {QStringLiteral("Factory Reset (If Required)"),
         QStringLiteral("Device owner requires fresh device"),
         {QStringLiteral("If setting as Device Owner, device must have:"),
          QStringLiteral("  - No Google accounts signed in"),
          QStringLiteral("  - No other user profiles"), QStringLiteral("  - Single user mode only"),
          QStringLiteral("Factory reset if accounts exist")}},
        {QStringLiteral("OEM-Specific Settings"),
         QStringLiteral("Extra steps for MIUI / ColorOS devices"),
         {QStringLiteral("MIUI (Xiaomi/Redmi/Poco):"),
          QStringLiteral("  - Enable \"USB debugging (Security settings)\""),
          QStringLiteral("  - Disable \"MIUI Optimization\""),
          QStringLiteral("ColorOS (Oppo/OnePlus/Realme):"),
          QStringLiteral("  - Set USB mode to \"Charging only\""),
          QStringLiteral("  - Disable \"Permission monitoring\""),
          QStringLiteral("  - Keep screen unlocked during auth")}},
    };
    return steps;
}

// The note under the cards: you may go on before every step is done.
class GuideNote : public RoundedBox {
public:
    explicit GuideNote(QWidget* parent)
        : RoundedBox(QColor::fromRgb(Palette::warningSoft), 8,
                     Palette::withOpacity(Palette::warning, 0.30), parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        row->addWidget(new IconLabel(Icon::info, 20, Palette::warning, this));
        QLabel* text = TextStyle{13, 400, Palette::textPrimary}.makeLabel(
            QStringLiteral("You can proceed now and complete these steps as needed."), this);
        // Wrapping together with the stretch of 1 lets the text take the width left beside the
        // icon and grow downwards in a narrow window.
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }
};

}  // namespace

ConnectionGuideScreen::ConnectionGuideScreen(QWidget* parent)
    : WizardPage(QStringLiteral("Device Setup Wizard"), parent) {
    QVBoxLayout* column = body();
    column->addWidget(TextStyle::title.makeLabel(QStringLiteral("Before You Begin"), this));
    column->addSpacing(8);
    column->addWidget(
        TextStyle::body.withColour(Palette::textSecondary)
            .makeLabel(QStringLiteral("Complete these steps on your Android device:"), this));
    column->addSpacing(20);
    // Numbers come from the position in the table: the first entry gets 1 and the fifth gets 5.
    int number = 1;
    for (const GuideStep& step : guideSteps()) {
        auto* card = new GuideStepCard(number++, step.title, step.subtitle, step.lines, this);
        // Keeps the cards in display order for cards(). The list only points to them; as children
        // of this page they are deleted with it.
        m_cards.append(card);
        column->addWidget(card);
        column->addSpacing(12);
    }
    // Adds to the 12 that follows the last card, so the spacers put 12 + 16 = 28 before the note.
    column->addSpacing(16);
    column->addWidget(new GuideNote(this));

    m_continue = new AppButton(QStringLiteral("Continue to Device Selection"),
                               AppButtonVariant::primary, this);
    m_continue->setTrailingIcon(Icon::forward);
    // The lambda captures this page, which is also the button's parent.
    m_continue->setAction([this] { emit continued(); });
    setActionBar(new BottomActionBar(m_continue, 20, this));
}
