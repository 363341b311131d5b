#include "widgets/ProgramHelp.h"

#include "core/ShellHelpers.h"
#include "core/Unit_Util.h"

#include <QCoreApplication>
#include <QFileInfo>

void OpenProgramHelpFile() {
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    OpenHelpFile(AppDir + PathSeparator + programName.toLocal8Bit().toStdString());
}
