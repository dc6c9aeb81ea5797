#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "x11_display.h"

// One Wine prefix and one X server for a whole test program: a prefix takes long to create.
// Register it once with ::testing::AddGlobalTestEnvironment.
class WineSession : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // Wine's environment: the prefix, no debug output, no Mono or Gecko installers, the display.
    static QProcessEnvironment environment();
    static QString display();
    static bool isReady();
    // The prefix's folder on this machine.
    static QString prefix();
    // Ends every Wine process of the prefix and waits until its server is gone.
    static void stopServer();

private:
    static WineSession* instance;

    std::unique_ptr<XvfbServer> m_xvfb;
    QTemporaryDir m_folder;
    bool m_ready = false;
};

// How long a test waits for a Windows program under Wine: its first start in a new prefix takes
// far longer than a test's own deadline allows for.
inline constexpr std::chrono::seconds wineDeadline{60};

struct ProcessResult {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs a Wine command (a Windows program or a Wine tool) to its end, in the session's prefix,
// handling this program's events meanwhile.
ProcessResult runWine(const QStringList& arguments,
                      const QProcessEnvironment& environment = WineSession::environment());

// A value in the prefix's registry, as `reg add` sets it: a number (REG_DWORD), a text (REG_SZ)
// or bytes (REG_BINARY).
void setRegistryValue(const QString& key, const QString& name, int value);
void setRegistryValue(const QString& key, const QString& name, const QString& value);
void setRegistryValue(const QString& key, const QString& name, const QByteArray& value);
void deleteRegistryValue(const QString& key, const QString& name);

// The display DPI of the prefix's next programs: Wine reads it when its server starts.
void setDpi(int dpi);
