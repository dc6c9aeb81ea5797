#include "ui/navigator/setup_app.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/batch/batch_provisioning_screen.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/look/theme.h"
#include "ui/navigator/screen_stack.h"
#include "ui/provisioning/provisioning_screen.h"
#include "ui/selection/device_selection_screen.h"
#include "ui/update/loading_page.h"
#include "ui/update/update_required_screen.h"

SetupApp::SetupApp(std::unique_ptr<AppState> state, const QString& assetFolder, QWidget* parent)
    : QWidget(parent), m_state(std::move(state)) {
    // The first watch starts the check: its request runs while the fonts load and the page is
    // built.
    m_updateCheckWatch = m_state->updateCheckCell.watch();
    Theme::apply(assetFolder);
    setWindowTitle(QStringLiteral("ZENTROVA MDM"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    setLocale(english);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_state->updateCheckCell, &Cell::changed, this, &SetupApp::chooseHomePage);
    // A check that has already answered picks the page here.
    chooseHomePage();
    // The window closed ends the program: its runs and their commands end with it.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { QCoro::waitFor(m_state->endRuns()); });
}

// The pages watch cells of the state: they go first.
SetupApp::~SetupApp() { delete m_home; }

void SetupApp::chooseHomePage() {
    if (m_homeIsFinal) return;
    const auto& check = m_state->updateCheckCell.current();
    if (check.isLoading()) {
        if (!qobject_cast<LoadingPage*>(m_home)) showHomePage(new LoadingPage);
        return;
    }
    // Whatever the cell does later, this run keeps the page picked now.
    m_homeIsFinal = true;
    disconnect(&m_state->updateCheckCell, &Cell::changed, this, &SetupApp::chooseHomePage);
    m_updateCheckWatch.release();
    const std::optional<UpdateInfo> release = check.value.value_or(std::nullopt);
    if (release && release->updateAvailable) {
        m_preparedWizard.reset();
        showHomePage(new UpdateRequiredScreen(
            *release, [this, release = *release] { m_state->openDownloadUrl(release); }));
    } else {
        m_screens = m_preparedWizard ? m_preparedWizard.release() : makeWizard();
        showHomePage(m_screens);
    }
}

void SetupApp::paintEvent(QPaintEvent*) {
    // The wizard is built once the loading page is on its way to the screen, while the display
    // server takes in the first frame.
    if (needsPreparedWizard()) QTimer::singleShot(0, this, &SetupApp::prepareWizard);
}

bool SetupApp::needsPreparedWizard() const { return !m_homeIsFinal && !m_preparedWizard; }

void SetupApp::prepareWizard() {
    if (needsPreparedWizard()) m_preparedWizard.reset(makeWizard());
}

void SetupApp::showHomePage(QWidget* page) {
    delete m_home;
    m_home = page;
    m_layout->addWidget(page);
}

ScreenStack* SetupApp::makeWizard() {
    auto* screens = new ScreenStack;
    auto* guide = new ConnectionGuideScreen;
    connect(guide, &ConnectionGuideScreen::continued, this, &SetupApp::openDeviceSelection);
    screens->push(guide);
    return screens;
}

void SetupApp::openDeviceSelection() {
    auto* selection = new DeviceSelectionScreen(*m_state);
    connect(selection, &DeviceSelectionScreen::cancelled, m_screens, &ScreenStack::pop);
    connect(selection, &DeviceSelectionScreen::deviceChosen, this, &SetupApp::openProvisioning);
    connect(selection, &DeviceSelectionScreen::provisionAllChosen, this, &SetupApp::openBatch);
    m_screens->push(selection);
}

void SetupApp::openProvisioning() {
    auto* provisioning = new ProvisioningScreen(*m_state);
    connect(provisioning, &ProvisioningScreen::left, m_screens, &ScreenStack::pop);
    m_screens->push(provisioning);
}

void SetupApp::openBatch(const QList<BatchDevice>& devices) {
    auto* batch = new BatchProvisioningScreen(*m_state, m_state->makeBatch(devices));
    connect(batch, &BatchProvisioningScreen::left, m_screens, &ScreenStack::pop);
    m_screens->push(batch);
}
