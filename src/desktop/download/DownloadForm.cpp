/*
 * Runs the window from first show to close. The first show calls the derived class's FormActivate,
 * which starts the client; its handlers move the bar through ShowProgress and end by setting
 * Finished. The timer polls that flag twice a second and accepts the dialog.
 */
#include "desktop/download/DownloadForm.h"

#include "download/DownloadRules.h"

#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TDownloadForm::TDownloadForm(QWidget* parent, Qt::WindowFlags flags, const QString& caption,
                             const char* barName, const char* timerName)
    : QDialog(parent, flags) {
    setWindowTitle(caption);
    setFixedSize(400, 90);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QString::fromLatin1(barName));
    Bar->setRange(0, 100);
    Bar->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Bar);
    Timer = new QTimer(this);
    Timer->setObjectName(QString::fromLatin1(timerName));
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TDownloadForm::TimerTimer);
    Timer->start();
}

void TDownloadForm::ShowProgress(std::int64_t received, std::int64_t announced) {
    if (const auto position = DownloadProgressPosition(received, announced))
        Bar->setValue(*position);
}

void TDownloadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on a restore after minimising,
    // and must not start a second transfer.
    if (event->spontaneous() || !firstActivation_)
        return;
    // Cleared before the call, so that a show raised inside FormActivate cannot enter it again.
    firstActivation_ = false;
    FormActivate();
}

void TDownloadForm::reject() {
    if (!Client.Running())
        QDialog::reject();
}

void TDownloadForm::TimerTimer() {
    if (!Finished)
        return;
    // Finished stays true, so a timer left running would call accept again.
    Timer->stop();
    accept();
}
