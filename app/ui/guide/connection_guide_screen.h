#pragma once

#include <QList>

#include "ui/page/wizard_page.h"

class AppButton;
class GuideStepCard;

// The wizard's first page: what to prepare on the device, then on to the device selection.
// It reads no state and calls no service.
class ConnectionGuideScreen : public WizardPage {
    Q_OBJECT
public:
    explicit ConnectionGuideScreen(QWidget* parent = nullptr);

    const QList<GuideStepCard*>& cards() const { return m_cards; }
    AppButton* continueButton() const { return m_continue; }

signals:
    // "Continue to Device Selection" was pressed.
    void continued();

private:
    QList<GuideStepCard*> m_cards;
    AppButton* m_continue;
};
