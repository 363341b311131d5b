#pragma once
// The application object: an exception that escapes an event handler ends that handler,
// its text is shown in a warning box titled "Quorvane", and the program goes on.

#include <QApplication>

class TQuorvaneApplication : public QApplication {
  public:
    TQuorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The warning box of the program: no owner, title "Quorvane", warning icon, one OK button.
void ShowWarningBox(const QString& text);
