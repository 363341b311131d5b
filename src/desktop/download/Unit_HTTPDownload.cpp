#include "desktop/download/Unit_HTTPDownload.h"

#include "core/Helpers.h"
#include "core/Unit_Util.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/DialogControls.h"
#include "desktop/widgets/EngineTexts.h"
#include "download/DownloadRules.h"
#include "download/HttpClient.h"
#include "download/TransferFiles.h"

#include <QLabel>

#include <cstdio>

namespace {

// The name the address ends in, taken from its shown form so that an address that ends in
// its host cannot put its password on the screen or into a file name.
std::string AddressFileName() {
    return ExtractUrlFileName(MaskPassword(DownloadInfo.Address));
}

} // namespace

TFormHTTPDownload::TFormHTTPDownload(QWidget* parent)
    : TDownloadForm(parent, CloseBoxDialogFlags, tr("Download Log From HTTP Server"),
                    "HTTPProgressBar", "DownloadTimer") {
    setObjectName(QStringLiteral("FormHTTPDownload"));
}

void TFormHTTPDownload::FormActivate() {
    Label1->setText(tr("Download File %1").arg(QString::fromLocal8Bit(AddressFileName())));
    THttpRequest request;
    request.Address = DownloadInfo.Address;
    request.Folder = DownloadInfo.LocalPath;
    request.Limits = DownloadLimits();

    TTransferEvents handlers;
    handlers.PacketRecvd = [this](std::int64_t received, std::int64_t announced) {
        NMHTTPPacketRecvd(received, announced);
    };
    handlers.Success = [this](const std::string& body) { NMHTTPSuccess(body); };
    handlers.Failure = [this](const std::string&) { NMHTTPFailure(); };
    handlers.Error = [this](const std::string& text) { NMHTTPError(text); };
    Client.Start([request](const TTransferEvents& events) { HttpGet(request, events); }, handlers);
}

void TFormHTTPDownload::NMHTTPPacketRecvd(std::int64_t received, std::int64_t announced) {
    ShowProgress(received, announced);
}

void TFormHTTPDownload::NMHTTPSuccess(const std::string& body) {
    const std::string target =
        MakeDownloadFileName(AddTrailingBackslash(DownloadInfo.LocalPath), AddressFileName());
    if (MoveFileNoReplace(body, target)) {
        // The folder is missing or cannot hold the name: the body goes, nothing is added.
        std::remove(body.c_str());
    } else {
        DownloadInfo.DownloadedFile = target;
        DownloadInfo.Completed = true;
    }
    Finished = true;
}

void TFormHTTPDownload::NMHTTPFailure() {
    ShowWarningBox(tr("Connected Failed"));
    Finished = true;
}

// No server answered (unknown host, refused, time-out): the request has ended as surely as
// after an error answer, so the window tells why and closes the same way.
void TFormHTTPDownload::NMHTTPError(const std::string& text) {
    ShowWarningBox(TranslatedMessage(text));
    Finished = true;
}
