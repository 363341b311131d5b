/*
 * Joins the running program's file name to AppDir for OpenHelpFile, which uses only the folder
 * part of that path.
 */
#include "desktop/widgets/ProgramHelp.h"

#include "core/Unit_Util.h"
#include "desktop/widgets/ShellHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>

void OpenProgramHelpFile(std::string_view topic) {
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    OpenHelpFile(AppDir + PathSeparator + programName.toLocal8Bit().toStdString(), topic);
}
