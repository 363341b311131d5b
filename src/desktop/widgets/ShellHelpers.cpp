#include "desktop/widgets/ShellHelpers.h"

#include "core/ProgramFolders.h"
#include "core/Unit_Util.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>

#include <filesystem>
#include <utility>

namespace {

TUrlOpener& UrlOpener() {
    static TUrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

TUrlOpener SetUrlOpener(TUrlOpener opener) {
    return std::exchange(UrlOpener(), std::move(opener));
}

void OpenHelpFile(const std::string& programPath, std::string_view topic) {
    const std::string folder = programPath.substr(0, programPath.find_last_of(PathSeparator));
#ifdef _WIN32
    static_cast<void>(topic); // the compiled file opens at its contents
    const std::string helpFile = ProgramFile("qlx.chm", folder);
#else
    // Nothing opens a compiled help file here; the browser opens its pages.
    const std::string helpFile = ProgramFile("help/" + std::string(topic), folder);
#endif
    std::error_code error;
    if (std::filesystem::is_regular_file(helpFile, error))
        UrlOpener()(QUrl::fromLocalFile(QString::fromLocal8Bit(helpFile)));
}

void ShellOpen(const std::string& target) {
    const QString text = QString::fromLocal8Bit(target);
    const QUrl url(text);
    // A text without a scheme is a path; QUrl would read "#" or "?" in it as URL syntax.
    UrlOpener()(url.scheme().isEmpty() ? QUrl::fromLocalFile(text) : url);
}

void SelectFolder(std::string& folder) {
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), QStringLiteral("Select Directory"), QString());
    if (!chosen.isEmpty())
        folder = QDir::toNativeSeparators(chosen).toLocal8Bit().toStdString();
}
