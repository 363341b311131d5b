#pragma once
// The application object: an exception that escapes an event handler ends that handler,
// its text is shown in a warning box titled "Quorvane", and the program goes on.

#include <QApplication>

#include <string>

class TQuorvaneApplication : public QApplication {
  public:
    TQuorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The widget boundary: the engine's 8-bit texts are in the local encoding.
inline QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text);
}
inline std::string ToLocal(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// The warning box of the program: no owner, title "Quorvane", warning icon, one OK button;
// the text is shown as plain text, whatever it holds.
void ShowWarningBox(const QString& text);
