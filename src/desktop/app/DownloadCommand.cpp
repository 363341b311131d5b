#include "desktop/app/DownloadCommand.h"

#include "core/Unit_Util.h"
#include "desktop/app/main.h"
#include "desktop/download/Unit_FtpDownload.h"
#include "desktop/download/Unit_HTTPDownload.h"
#include "desktop/download/Unit_download.h"
#include "desktop/widgets/ShowModalForm.h"

void RunDownloadCommand(TFormMain& form) {
    ShowModalForm<TFormDownload>();
    if (!DownloadInfo.Confirmed)
        return;
    form.StatusLight->SetState(TLightState::Busy);
    if (DownloadInfo.Source == 0)
        ShowModalForm<TFormHTTPDownload>();
    else
        ShowModalForm<TFormFTPDownload>();
    form.StatusLight->SetState(TLightState::Free);
    if (DownloadInfo.Completed) {
        form.AddLogFile(DownloadInfo.DownloadedFile);
        form.UpdateToolButtons();
    }
    if (DownloadInfo.AnalyseAfterDownload)
        form.Start1Click();
}
