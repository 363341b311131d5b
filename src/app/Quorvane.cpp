// The program entry: the application titled "Quorvane", its main window and the message
// loop, which runs until the main window has closed.

#include "app/main.h"
#include "widgets/Application.h"

int main(int argc, char** argv) {
    TQuorvaneApplication application(argc, argv);
    TFormMain formMain;
    formMain.show();
    return application.exec();
}
