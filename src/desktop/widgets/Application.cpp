#include "desktop/widgets/Application.h"

#include "core/Unit_Util.h"
#include "desktop/widgets/EngineTexts.h"
#include "desktop/widgets/Translations.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

TQuorvaneApplication::TQuorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: Qt would add it to every window's title.
    setApplicationName(ProductName);
    // The desktop finds the program's entry and icon by it (on Wayland, the window's app id).
    setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
}

bool TQuorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowWarningBox(TranslatedMessage(error.what()));
    } catch (...) {
        ShowWarningBox(QCoreApplication::translate("TQuorvaneApplication", "Unknown error"));
    }
    return false;
}

void ShowWarningBox(const QString& text) {
    FollowLanguage(LanguageName);
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(ProductName), text, QMessageBox::Ok);
    // The text often carries outside text (a server's reply, a log's field, a path): never
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
