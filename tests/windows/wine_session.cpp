#include "wine_session.h"

#include <QProcess>

#include "wait_for.h"

WineSession* WineSession::instance = nullptr;

void WineSession::SetUp() {
    instance = this;
    m_xvfb = std::make_unique<XvfbServer>();
    ASSERT_FALSE(m_xvfb->display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(m_folder.isValid());
    QProcess boot;
    boot.setProcessEnvironment(environment());
    boot.start(QStringLiteral(ZENTROVA_WINE), {QStringLiteral("wineboot"), QStringLiteral("-i")});
    ASSERT_TRUE(boot.waitForFinished(240'000)) << "wineboot did not finish";
    ASSERT_EQ(boot.exitCode(), 0) << boot.readAllStandardError().toStdString();
    // wineboot returns while the prefix is still being filled in the background, which would
    // overwrite what a test puts there; its server ends once that is done.
    QProcess settle;
    settle.setProcessEnvironment(environment());
    settle.start(QStringLiteral(ZENTROVA_WINESERVER), {QStringLiteral("-w")});
    ASSERT_TRUE(settle.waitForFinished(240'000)) << "the new prefix did not settle";
    m_ready = true;
}

void WineSession::TearDown() {
    stopServer();
    m_xvfb.reset();
}

void WineSession::stopServer() {
    QProcess kill;
    kill.setProcessEnvironment(environment());
    kill.start(QStringLiteral(ZENTROVA_WINESERVER), {QStringLiteral("-k")});
    kill.waitForFinished(30'000);
    // wineserver -k returns before the server is gone; -w waits for it.
    QProcess stop;
    stop.setProcessEnvironment(environment());
    stop.start(QStringLiteral(ZENTROVA_WINESERVER), {QStringLiteral("-w")});
    stop.waitForFinished(30'000);
}

QProcessEnvironment WineSession::environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), prefix());
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // Wine finds the prefix's server under TMPDIR: one folder for every program of the session,
    // or a program started with a temporary folder of its own gets a second server on the
    // prefix, with a registry of its own.
    environment.insert(QStringLiteral("TMPDIR"), instance->m_folder.path());
    // No Mono or Gecko installers: nothing here needs them.
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    if (instance->m_xvfb) environment.insert(QStringLiteral("DISPLAY"), display());
    return environment;
}

QString WineSession::display() { return instance->m_xvfb->display(); }
bool WineSession::isReady() { return instance && instance->m_ready; }
QString WineSession::prefix() { return instance->m_folder.filePath(QStringLiteral("prefix")); }

ProcessResult runWine(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZENTROVA_WINE), arguments);
    // Handling events meanwhile: the program may be talking to a server of this test.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, wineDeadline)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

namespace {

void addRegistryValue(const QString& key, const QString& name, const char* type,
                      const QString& data) {
    const ProcessResult added =
        runWine({QStringLiteral("reg"), QStringLiteral("add"), key, QStringLiteral("/v"), name,
                 QStringLiteral("/t"), QString::fromLatin1(type), QStringLiteral("/d"), data,
                 QStringLiteral("/f")});
    ASSERT_EQ(added.exitCode, 0) << added.errors.toStdString();
}

}  // namespace

void setRegistryValue(const QString& key, const QString& name, int value) {
    addRegistryValue(key, name, "REG_DWORD", QString::number(value));
}

void setRegistryValue(const QString& key, const QString& name, const QString& value) {
    addRegistryValue(key, name, "REG_SZ", value);
}

void setRegistryValue(const QString& key, const QString& name, const QByteArray& value) {
    addRegistryValue(key, name, "REG_BINARY", QString::fromLatin1(value.toHex()));
}

void deleteRegistryValue(const QString& key, const QString& name) {
    runWine({QStringLiteral("reg"), QStringLiteral("delete"), key, QStringLiteral("/v"), name,
             QStringLiteral("/f")});
}

void setDpi(int dpi) {
    setRegistryValue(QStringLiteral("HKCU\\Control Panel\\Desktop"), QStringLiteral("LogPixels"),
                     dpi);
    WineSession::stopServer();
}
