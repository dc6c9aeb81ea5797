#pragma once

#include <QList>
#include <QWidget>
#include <memory>

#include "core/cell.h"

class AppState;
struct BatchDevice;
class QVBoxLayout;
class ScreenStack;

// The root of the window content: the application's title, light theme and locale, and the
// home page. The home page follows the update check: a loading page while it runs, then for
// the rest of the run either the wizard's screen stack with the connection guide as its root
// page, or the update-required screen alone. It owns the state the pages watch and outlives
// none of them. It moves between the wizard's screens: each screen only says what the
// technician asked for.
class SetupApp : public QWidget {
    Q_OBJECT
public:
    SetupApp(std::unique_ptr<AppState> state, const QString& assetFolder,
             QWidget* parent = nullptr);
    ~SetupApp() override;

    AppState& state() const { return *m_state; }
    // The page shown now: the loading page, the wizard's screen stack or the update screen.
    QWidget* homePage() const { return m_home; }
    // The wizard's screen stack; only once the update check has let the wizard start.
    ScreenStack& screens() const { return *m_screens; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Picks the home page from the update check's cell; once the check has ended the choice
    // is final.
    void chooseHomePage();
    void showHomePage(QWidget* page);
    // A new wizard: the screen stack with the connection guide as its root page.
    ScreenStack* makeWizard();
    // Whether the wizard is still to be built ahead of the check's end.
    bool needsPreparedWizard() const;
    void prepareWizard();
    void openDeviceSelection();
    void openProvisioning();
    void openBatch(const QList<BatchDevice>& devices);

    std::unique_ptr<AppState> m_state;
    QVBoxLayout* m_layout;
    QWidget* m_home = nullptr;
    ScreenStack* m_screens = nullptr;
    // The wizard, built while the check runs, after the loading page's first paint, and shown
    // only if the check yields nothing.
    std::unique_ptr<ScreenStack> m_preparedWizard;
    bool m_homeIsFinal = false;
    CellWatch m_updateCheckWatch;
};
