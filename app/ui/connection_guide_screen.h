#pragma once

#include <QList>
#include <functional>

#include "ui/wizard_page.h"

class AppButton;
class GuideStepCard;

// The wizard's first page: what to prepare on the device, then on to the device selection.
// It reads no state and calls no service.
class ConnectionGuideScreen : public WizardPage {
    Q_OBJECT
public:
    // `onContinue` runs on "Continue to Device Selection".
    explicit ConnectionGuideScreen(std::function<void()> onContinue, QWidget* parent = nullptr);

    const QList<GuideStepCard*>& cards() const { return m_cards; }
    AppButton* continueButton() const { return m_continue; }

private:
    QList<GuideStepCard*> m_cards;
    AppButton* m_continue;
};
