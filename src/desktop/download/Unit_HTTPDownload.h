#pragma once
// The HTTP download window: fetches the web address DownloadInfo names with one GET,
// stores the body in the local folder under a name that clashes with no file there, shows
// the progress and closes itself once the request has ended. On success DownloadInfo gets
// the stored file and Completed; on any other end nothing.
//
// An error answer shows "Connected Failed", a request that reached no server the client's
// text; either way the window then closes. No file of the request stays in the temporary
// folder.

#include "desktop/download/DownloadForm.h"

#include <cstdint>
#include <string>

class TFormHTTPDownload : public TDownloadForm {
    Q_OBJECT

  public:
    explicit TFormHTTPDownload(QWidget* parent = nullptr);

    QProgressBar* const HTTPProgressBar = Bar;
    QTimer* const DownloadTimer = Timer;

  protected:
    void FormActivate() override;

  private:
    void NMHTTPPacketRecvd(std::int64_t received, std::int64_t announced);
    void NMHTTPSuccess(const std::string& body);
    void NMHTTPFailure();
    void NMHTTPError(const std::string& text);
};
