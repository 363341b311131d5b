/*
 * Carries out the FTP download described by DownloadInfo. FormActivate copies the record into a
 * request and starts the client; the handlers then run on the window's thread and update the label
 * and the bar. Success, failure and error all set Finished, which lets the base class's timer
 * close the window.
 */
#include "desktop/download/Unit_FtpDownload.h"

#include "core/Helpers.h"
#include "core/Unit_Util.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/EngineTexts.h"
#include "download/DownloadRules.h"
#include "download/FtpClient.h"

#include <QLabel>

namespace {

// The site address as the status line shows it.
QString HostText() {
    // Masked, so that a password typed as part of the address does not appear in the window.
    return QString::fromLocal8Bit(MaskPassword(DownloadInfo.Address));
}

} // namespace

TFormFTPDownload::TFormFTPDownload(QWidget* parent)
    : TDownloadForm(parent, Qt::Dialog, tr("DownLoad Log From FTP Server"), "FTPProgressBar",
                    "FTPTimer") {
    setObjectName(QStringLiteral("FormFTPDownload"));
    Label1->setText(tr("Connecting to %1.").arg(HostText()));
}

void TFormFTPDownload::FormActivate() {
    TFtpRequest request;
    request.Host = DownloadInfo.Address;
    request.Port = DownloadInfo.Port;
    request.UserName = DownloadInfo.UserName;
    request.Password = DownloadInfo.Password;
    request.RemotePath = DownloadInfo.RemotePath;
    DownloadInfo.DownloadedFile = MakeDownloadFileName(AddTrailingBackslash(DownloadInfo.LocalPath),
                                                       ExtractUrlFileName(DownloadInfo.RemotePath));
    request.LocalFile = DownloadInfo.DownloadedFile;
    request.Limits = DownloadLimits();

    TTransferEvents handlers;
    handlers.Connected = [this] { NMFTPConnect(); };
    handlers.PacketRecvd = [this](std::int64_t received, std::int64_t announced) {
        NMFTPPacketRecvd(received, announced);
    };
    handlers.Success = [this](const std::string&) { NMFTPSuccess(); };
    handlers.Failure = [this](const std::string& reply) { NMFTPFailure(reply); };
    handlers.Error = [this](const std::string& text) { NMFTPError(text); };
    // The closure holds its own copy of the request, so the worker never reads DownloadInfo.
    Client.Start([request](const TTransferEvents& events) { FtpDownload(request, events); },
                 handlers);
}

void TFormFTPDownload::NMFTPConnect() {
    // Events arrive in the order they were reported, so this is set before a later failure is
    // handled.
    connected_ = true;
    Label1->setText(tr("Host %1 Connected.").arg(HostText()));
}

void TFormFTPDownload::NMFTPPacketRecvd(std::int64_t received, std::int64_t announced) {
    ShowProgress(received, announced);
}

void TFormFTPDownload::NMFTPSuccess() {
    // The client has logged out already.
    NMFTPDisconnect();
    // Finished is already set, but the timer ticks on this same thread and cannot come in between,
    // so Completed is stored before the window closes.
    DownloadInfo.Completed = true;
    Finished = true;
}

void TFormFTPDownload::NMFTPDisconnect() {
    Label1->setText(tr("Host %1 Disconnected.").arg(HostText()));
    Finished = true;
}

// Before the log-in was accepted, a failure is the failed connection or log-in, which ends
// the window silently; after it, the transfer itself failed and the user learns why.
void TFormFTPDownload::NMFTPFailure(const std::string& reply) {
    if (connected_)
        ShowWarningBox(TranslatedMessage(reply));
    // Set after the warning, so that a tick during that call does not close the window.
    Finished = true;
}

void TFormFTPDownload::NMFTPError(const std::string& text) {
    // The same rule holds for the client's own errors: silent before the log-in, shown after it.
    NMFTPFailure(text);
}
