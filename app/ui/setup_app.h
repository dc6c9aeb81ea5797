#pragma once

#include <QWidget>
#include <memory>

class AppState;
class ScreenStack;

// The root of the window content: the application's title, light theme and locale, and the
// wizard's screen stack with the connection guide as its root page. It owns the state the
// screens watch and outlives none of them.
class SetupApp : public QWidget {
    Q_OBJECT
public:
    SetupApp(std::unique_ptr<AppState> state, const QString& assetFolder,
             QWidget* parent = nullptr);
    ~SetupApp() override;

    AppState& state() const { return *m_state; }
    ScreenStack& screens() const { return *m_screens; }

private:
    std::unique_ptr<AppState> m_state;
    ScreenStack* m_screens;
};
