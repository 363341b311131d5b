#include "desktop/app/DownloadCommand.h"

#include "core/Unit_Util.h"
#include "desktop/app/main.h"
#include "desktop/download/Unit_FtpDownload.h"
#include "desktop/download/Unit_HTTPDownload.h"
#include "desktop/download/Unit_download.h"
#include "desktop/widgets/ShowModalForm.h"

#include <optional>

void RunDownloadCommand(TFormMain& form) {
    // A transfer that fails or is cancelled goes back to the dialog, its entries kept, until
    // one completes or the dialog is left; an analysis asked for runs whatever the outcome.
    bool analyse = false;
    std::optional<TDownloadStruct> failed;
    for (;;) {
        ShowModalForm<TFormDownload>([&](TFormDownload& dialog) {
            if (failed)
                dialog.ShowEntries(*failed);
        });
        if (!DownloadInfo.Confirmed)
            break;
        analyse = DownloadInfo.AnalyseAfterDownload;
        form.StatusLight->SetState(TLightState::Busy);
        if (DownloadInfo.Source == 0)
            ShowModalForm<TFormHTTPDownload>();
        else
            ShowModalForm<TFormFTPDownload>();
        form.StatusLight->SetState(TLightState::Free);
        if (DownloadInfo.Completed) {
            form.AddLogFile(DownloadInfo.DownloadedFile);
            form.UpdateToolButtons();
            break;
        }
        failed = DownloadInfo;
    }
    if (analyse)
        form.Start1Click();
}
