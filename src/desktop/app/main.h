#pragma once
// The main window (unit main): the menu, the toolbar band, the log file list, the status
// bar with its status light and the notification-area icon. It is the only window that
// lives for the whole run; every other window is created by its command through
// ShowModalForm and owned by this one.

#include "core/ProgramFolders.h"
#include "core/Unit_Util.h"
#include "desktop/app/StatusLight.h"
#include "intake/LogList.h"
#include "run/AnalysisRun.h"

#include <QIcon>
#include <QMainWindow>

#include <array>
#include <memory>
#include <string>

class QAction;
class QDropEvent;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TBlockedCloseWatch;
class TSettingsFile;
struct TTextSetting;
class TTipDialog;
struct TProjectFile;

// The pictures of ImageListToolBars, in their order.
enum TToolBarImage {
    AddImage,
    RemoveImage,
    RemoveInactiveImage,
    StartImage,
    StartInactiveImage,
    DownloadImage,
    HelpImage,
    ToolBarImageCount
};

class TFormMain : public QMainWindow {
    Q_OBJECT

  public:
    // Sets AppDir to `appDir`, sets up the language and applies the stored window settings;
    // tests give a folder of their own, the program its own folder.
    explicit TFormMain(const std::string& appDir = ExecutableFolder());
    ~TFormMain() override;

    // The log list: the files of the program's run, which the next analysis reads in list
    // order.
    const TLogList& LogFiles() const { return logList_; }

    // Admits one file into the list, or shows why not (the refusal of TLogList::Add: its
    // cause, such as "File not found: ..." or "Unsupported file format : " and the path, or
    // the path and " is already in the list.", in the user's language: TranslatedMessage).
    // Leaves the toolbar pictures alone.
    void AddLogFile(const std::string& path);
    // The remove and start pictures from the selection and the number of rows.
    void UpdateToolButtons();
    // Replaces the list by the files the project file names and makes it the current
    // project. A file that cannot be read is reported and changes nothing.
    void ReadLogProject(const std::string& path);
    // Writes the list to the project file; false, after a warning box, when that failed.
    bool WriteLogProject(const std::string& path);
    // Whether the list holds changes that no project file has: the title then begins with "*".
    bool ListChanged() const { return listChanged_; }
    // The close box pressed while an analysis runs, which blocks this window: asks whether to
    // stop the analysis, and if so closes the window once it has ended.
    void CloseAskedDuringAnalysis();

    // Controls, named as the rest of the program knows them.
    QMenu* MenuFile = nullptr;
    QAction* AddLogFiles = nullptr;
    QAction* RemoveSelectedLogFiles = nullptr;
    QAction* RemoveAllLogFiles = nullptr;
    QAction* UndoRemove = nullptr;
    QAction* OpenProject = nullptr;
    QMenu* RecentProjects = nullptr;
    QAction* SaveProject = nullptr;
    QAction* CloseProject = nullptr;
    QAction* ExitProgram = nullptr;
    QMenu* MenuView = nullptr;
    QAction* ToolBar = nullptr;
    QAction* StatusBar = nullptr;
    QMenu* Language = nullptr;
    QMenu* Option = nullptr;
    QAction* Setting_General = nullptr;
    QAction* Time = nullptr;
    QAction* OutputOption1 = nullptr;
    QMenu* MenuAnalysis = nullptr;
    QAction* Start1 = nullptr;
    QMenu* MenuTools = nullptr;
    QAction* DownloadLog1 = nullptr;
    QMenu* MenuHelp = nullptr;
    QAction* Context = nullptr;
    QAction* FAQPages = nullptr;
    QAction* ShowTips = nullptr;
    QAction* AboutQuorvane = nullptr;

    QFrame* MenuControlBar = nullptr;
    QToolBar* MenuToolBar = nullptr;
    std::array<QIcon, ToolBarImageCount> ImageListToolBars;
    QToolButton* ToolButton1Add = nullptr;
    QToolButton* ToolButton2Del = nullptr;
    QToolButton* ToolButton3Analysis = nullptr;
    QToolButton* ToolButton4Download = nullptr;
    QToolButton* ToolButton5Help = nullptr;

    QTreeWidget* MainListView = nullptr;
    QMenu* MainListPopupMenu = nullptr;
    QAction* PopAddLogFiles = nullptr;
    QAction* PopRemoveSelectedLogFiles = nullptr;
    QAction* PopRemoveAllLogFIles = nullptr;
    QAction* SaveAsLogProject1 = nullptr;
    QAction* Close1 = nullptr;

    QStatusBar* FormMainmxStatusBar = nullptr;
    // Panel 0: free when the program starts, busy while a download window is open.
    TStatusLight* StatusLight = nullptr;
    QLabel* StatusPanel1 = nullptr;

    QSystemTrayIcon* CoolTrayIcon = nullptr;
    TTipDialog* mxTipDialogMain = nullptr;
    QFileDialog* MainOpenDialog = nullptr;
    QFileDialog* MainSaveDialog = nullptr;

    QAction* CheckedLanguageItem = nullptr;
    bool StartupTipsPending = true;

  public slots:
    void AddLogFilesClick();
    void RemoveSelectedLogFilesClick();
    void RemoveAllLogFilesClick();
    void UndoRemoveClick();
    void OpenProjectClick();
    void SaveProjectClick();
    void CloseProjectClick();
    void ExitProgramClick();
    void ToolBarClick();
    void StatusBarClick();
    void LanguageItemClick(QAction* item);
    void ContextClick();
    void FAQPagesClick();
    void ShowTipsClick();

    // Commands whose windows come with their own parts of the program.
    void Setting_GeneralClick();
    void TimeClick();
    void OutputOption1Click();
    void Start1Click();
    void DownloadLog1Click();
    void AboutQuorvaneClick();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateMenus();
    void CreateToolBar();
    void CreateList();
    void CreateStatusBar();
    // The texts of the menus, the list's headers and dates and sizes, and the tool tips in the
    // language chosen.
    void ShowTexts();

    void FormCreate();
    void FormActivate();
    void FormClose();
    void ApplyWindowSettings();
    void SaveWindowSettings();
    void MenuControlBarResize();

    void InitLanguage();
    void BuildLanguageMenu();
    void LoadLanguage(const std::string& name);

    void LoadTips();
    void ShowTipDialog();
    void mxTipDialogMainClose(bool showAtStartup);

    // Admits one file and lists it; the message of a refusal, empty when it was added.
    std::string AdmitLogFile(const std::string& path);
    void AddListItem(const TLogRow& row);
    // The removal of rows, which Undo Remove takes back.
    void RemoveRows(const std::vector<std::size_t>& rows);
    // Marks the list as changed or as its project file holds it, and shows it in the title.
    void SetListChanged(bool changed);
    void ShowCaption(const QString& caption);
    // Before the list is closed: whether it may go, after Save, Discard or Cancel was asked
    // for a changed list.
    bool MayCloseList();
    void BuildRecentProjectsMenu();
    void OpenRecentProject(const std::string& path);
    void ListDropFiles(QDropEvent* event);
    void ShowProject(const TProjectFile& project);
    // Runs one of the file dialogs; whether it was accepted. Once it has closed, nothing of it
    // stays on the screen and this window has the keyboard.
    // The dialog starts in the folder it showed when it was last confirmed, and keeps it.
    bool ExecFileDialog(QFileDialog* dialog, const TTextSetting& folder);

    TSettingsFile Settings() const;

    TLogList& logList_;
    std::string projectFile_; // the current project's file; empty when none
    QString caption_;         // the title, without the mark of a changed list
    bool listChanged_ = false;
    // What each removal took, the latest last, with the mark the list had before it; any
    // other change of the list empties it.
    struct TRemoval {
        std::vector<TLogRow> Rows;
        bool Changed = false;
    };
    std::vector<TRemoval> removals_;
    std::unique_ptr<TBlockedCloseWatch> closeWatch_;
    bool analysing_ = false;
    bool closeAfterAnalysis_ = false;
};

// The main window while it exists; the owner of every other window.
extern TFormMain* FormMain;
