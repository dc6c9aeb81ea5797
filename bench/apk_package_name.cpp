// Prints the package name an APK declares, read the way the tool reads it. A whole-process
// counterpart of `aapt dump badging` for apk_package_bench.sh.
//
//   apk_package_name <file.apk>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

#include "core/app_error.h"
#include "provisioning/apk_inspector.h"

namespace {

QCoro::Task<int> printPackageName(QString path) {
    try {
        const std::optional<QString> name =
            co_await ApkInspector(readZipEntry).readPackageName(path);
        if (!name) {
            std::fprintf(stderr, "no package name\n");
            co_return 1;
        }
        std::printf("package: name='%s'\n", qPrintable(*name));
        co_return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(error)));
        co_return 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: apk_package_name <file.apk>\n");
        return 64;
    }
    return QCoro::waitFor(printPackageName(QString::fromLocal8Bit(argv[1])));
}
