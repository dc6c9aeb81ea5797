/*
 * Applies the theme and the locale, then creates the screen stack and pushes the connection guide.
 * The guide's callback pushes the device selection, which works on the state owned here.
 */
#include "ui/setup_app.h"

#include <QLocale>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/connection_guide_screen.h"
#include "ui/device_selection_screen.h"
#include "ui/screen_stack.h"
#include "ui/theme.h"

SetupApp::SetupApp(std::unique_ptr<AppState> state, const QString& assetFolder, QWidget* parent)
    : QWidget(parent), m_state(std::move(state)) {
    Theme::apply(assetFolder);
    setWindowTitle(QStringLiteral("ZENTROVA MDM"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The default serves locales created later; setLocale covers this widget and the children that
    // inherit from it.
    QLocale::setDefault(english);
    setLocale(english);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_screens = new ScreenStack(this);
    layout->addWidget(m_screens);
    m_screens->push(new ConnectionGuideScreen(
        [this] { m_screens->push(new DeviceSelectionScreen(*m_state, *m_screens)); }));
}

// The screens watch cells of the state: they go first.
SetupApp::~SetupApp() { delete m_screens; }
