#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class AppServices;
class Console;
struct CommandLine;

// Makes sure a command has a usable ADB before it touches a device: the one --adb names, else
// the one the locator finds, else (with --download-adb) platform-tools freshly downloaded into
// the support folder, with a progress line.
class AdbPreparation {
public:
    // The ADB to use, or what says why there is none.
    struct Outcome {
        std::optional<QString> adbPath;
        QString problem;

        static Outcome usable(QString path) { return {std::move(path), QString()}; }
        static Outcome none(QString problem) { return {std::nullopt, std::move(problem)}; }
    };

    AdbPreparation(AppServices& services, Console& console)
        : m_services(services), m_console(console) {}

    QCoro::Task<Outcome> prepare(const CommandLine& options);

private:
    QCoro::Task<Outcome> useNamed(QString path);
    QCoro::Task<Outcome> download();
    void showProgress(qint64 received, qint64 total);

    AppServices& m_services;
    Console& m_console;
    int m_shownPercent = -1;
};
