#pragma once
// The FTP download window: logs in to the server DownloadInfo names, fetches its remote
// file into the local folder under a name that clashes with no file there, shows the
// progress and closes itself once the transfer has ended. DownloadInfo.DownloadedFile gets
// the chosen name before the transfer, DownloadInfo.Completed tells whether it arrived.
//
// A connection or log-in that fails ends the window without a message; a transfer that
// fails after the log-in (a missing file, a failed data connection) shows the server's
// reply or the client's text first.

#include "desktop/download/DownloadForm.h"

#include <cstdint>
#include <string>

class TFormFTPDownload : public TDownloadForm {
    Q_OBJECT

  public:
    explicit TFormFTPDownload(QWidget* parent = nullptr);

    QProgressBar* const FTPProgressBar = Bar;
    QTimer* const FTPTimer = Timer;

  protected:
    void FormActivate() override;

  private:
    void NMFTPConnect();
    void NMFTPPacketRecvd(std::int64_t received, std::int64_t announced);
    void NMFTPSuccess();
    void NMFTPDisconnect();
    void NMFTPFailure(const std::string& reply);
    void NMFTPError(const std::string& text);

    bool connected_ = false;
};
