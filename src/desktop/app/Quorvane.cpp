// The program entry: the application titled "Quorvane", its main window and the message
// loop, which runs until the main window has closed or SIGINT or SIGTERM ends the program.

#include "core/ProgramFolders.h"
#include "core/Settings.h"
#include "core/TemporaryFiles.h"
#include "core/WindowSettings.h"
#include "desktop/app/main.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/Translations.h"

int main(int argc, char** argv) {
    // A download or a report cut short by Ctrl+C or kill leaves no file behind.
    RemoveTemporariesOnSignals();
    TQuorvaneApplication application(argc, argv);
    const std::string appDir = ExecutableFolder();
    MakeUserFolders(appDir);
    // The tip dialog and the windows the main window makes take their texts as it is made.
    FollowLanguage(ReadLanguageName(TSettingsFile(SettingsFilePath(appDir))));
    TFormMain formMain(appDir);
    formMain.show();
    return application.exec();
}
