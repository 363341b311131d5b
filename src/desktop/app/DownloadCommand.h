#pragma once
// The download command (Tools > Download Log, Ctrl+D, the toolbar's download button): the
// download settings dialog, then the HTTP or FTP window with the status light busy, then
// the fetched file into the log list, and the analysis of the whole list when the user
// chose "Download and  Analysis", whether or not the download succeeded. Every window opens
// through ShowModalForm; they hand their outcome over in DownloadInfo.

class TFormMain;

void RunDownloadCommand(TFormMain& form);
