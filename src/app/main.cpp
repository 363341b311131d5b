/*
 * Creates the application object before asking Qt for the program's folder, which depends on it,
 * then shows a bare window.
 */
#include "app/Application.h"
#include "core/Unit_Util.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    TQuorvaneApplication application(argc, argv);
    AppDir = QCoreApplication::applicationDirPath().toLocal8Bit().toStdString();
    QMainWindow window;
    window.setWindowTitle(QString::fromLatin1(ProductName));
    window.resize(638, 468);
    window.show();
    return application.exec();
}
