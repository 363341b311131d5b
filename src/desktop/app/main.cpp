/*
 * Runs the main window: the list of log files, the menus and tool bar around it, the project file
 * it may come from, and the way into the dialogs, the download and the analysis. The constructor
 * builds the widgets, sets their texts and then applies the stored language and window settings.
 * The list lives twice, as rows in logList_ and as items in MainListView, and the methods that
 * change one change the other so that row i is the same file in both. SetListChanged keeps the
 * unsaved mark, which MayCloseList consults before the list is given up. Undo works from copies of
 * the rows in removals_.
 */
#include "desktop/app/main.h"

#include "core/Errors.h"
#include "core/LanguageFiles.h"
#include "core/Settings.h"
#include "core/TipsFile.h"
#include "core/WindowSettings.h"
#include "desktop/about/unit_about.h"
#include "desktop/app/BlockedCloseWatch.h"
#include "desktop/app/DownloadCommand.h"
#include "desktop/app/StartCommand.h"
#include "desktop/app/TipDialog.h"
#include "desktop/app/Unit_Option.h"
#include "desktop/widgets/Application.h"
#include "desktop/widgets/EngineTexts.h"
#include "desktop/widgets/LanguageText.h"
#include "desktop/widgets/ProgramHelp.h"
#include "desktop/widgets/ShellHelpers.h"
#include "desktop/widgets/ShowModalForm.h"
#include "desktop/widgets/Translations.h"
#include "download/TransferFiles.h"
#include "intake/LogProbe.h"
#include "intake/LogProject.h"
#include "intake/ProjectFile.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

// Resources of a static library are registered by hand; outside any namespace, as Qt
// requires.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

// Set near the end of the TFormMain constructor and cleared by its destructor; null means that
// there is no main window.
TFormMain* FormMain = nullptr;

namespace {

// A path from a file dialog or a dropped URL, as the engine takes paths.
std::string LocalPath(const QString& file) {
    // Qt gives paths with forward slashes. On Windows "C:/logs/a.log" becomes "C:\logs\a.log"; on
    // other systems the separators stay as they are.
    return ToLocal(QDir::toNativeSeparators(file));
}

// Sizes in pixels, the font in points. They depend on each other: a button of 55 by 56 leaves 7
// and 6 pixels around its picture of 48 by 50, and fits into the band of 64.
constexpr int ControlBarHeight = 64;
constexpr QSize ToolButtonSize(55, 56);
constexpr QSize ToolPictureSize(48, 50);
constexpr int StatusBarHeight = 19;
constexpr int StatusPanelWidth = 50;
constexpr int MainFontSize = 8;

// Rotated logs keep their server's name: access.log.1, access.log.2.gz, access_log, error_log.
QStringList LogFileFilters() {
    // The first entry is the one AddLogFilesClick selects. "*.log.*" takes access.log.1, "*.gz"
    // any packed file, "access_log*" also names with something after them, and "*_log" takes
    // error_log.
    return {TFormMain::tr("Log files (*.log *.log.* *.gz access_log* *_log)"),
            TFormMain::tr("All Files (*)")};
}
QString ProjectFilter() {
    return TFormMain::tr("Quorvane Project (*.qlx)");
}
// After the files of a project that were not listed.
QString ProjectRefusalsNote() {
    // Begins with two line breaks because it is appended to the refusal message in the same box.
    return TFormMain::tr("\n\nThe project file still names them; saving the list leaves them out.");
}

// The English text of an action, which TFormMain::ShowTexts shows in the language chosen.
constexpr const char* SourceTextProperty = "sourceText";

// Keeps the English text on the action, as the key for later translations. ShowTexts retranslates
// just the actions that carry this property, so the language names and the recent projects, which
// are added without it, keep their captions.
void KeepSourceText(QAction* item, const char* caption) {
    item->setProperty(SourceTextProperty, QByteArray(caption));
}

QAction* AddMenuItem(QMenu* menu, const char* name, const char* caption,
                     const QKeySequence& shortcut = {}) {
    // Created without a text; ShowTexts fills it in. An item added after the constructor's call of
    // ShowTexts would stay blank until the next language change.
    QAction* item = menu->addAction(QString());
    KeepSourceText(item, caption);
    item->setObjectName(QString::fromLatin1(name));
    // The default argument is an empty key sequence, which means no shortcut.
    item->setShortcut(shortcut);
    return item;
}

void AddSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

// A menu of the bar, or a submenu where `bar` is a menu.
template <typename TBar> QMenu* AddMenu(TBar* bar, const char* name, const char* caption) {
    // Both QMenuBar and QMenu have an addMenu that takes a title, so one template serves the bar
    // and the submenus.
    QMenu* menu = bar->addMenu(QString());
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    // A menu shows its title through its menuAction, so the source text is kept on that action and
    // ShowTexts treats menus and items alike.
    KeepSourceText(menu->menuAction(), caption);
    return menu;
}

// The list's time range and size of `row`, in the language chosen now.
void ShowRowCells(QTreeWidgetItem& item, const TLogRow& row) {
    // Column 0, the path, is left out because it is not translated. ShowTexts calls this again for
    // rows already listed when the language changes.
    item.setText(1, TranslatedListCell(row.TimeRange));
    item.setText(2, TranslatedListCell(row.FileSize));
}

} // namespace

// logList_ is built on the file list of ProgramRun(), so the window and the run work from the same
// source. The order below matters: the widgets, then ShowTexts, then the dialogs, and FormCreate
// at the end.
TFormMain::TFormMain(const std::string& appDir) : logList_(ProgramRun().Files()) {
    InitIconResources();
    // The program's one main window starts with an empty list.
    logList_.Clear();
    AppDir = appDir;
    // A stored format that cannot be read is named when an analysis starts.
    ProgramRun().LogFormat =
        SettingsLogFormat(TSettingsFile(SettingsFilePath()), [](const std::string&) {});
    setObjectName(QStringLiteral("FormMain"));
    QIcon programIcon(QStringLiteral(":/icons/program.png"));
    // Adds a second picture to the same icon, so that Qt can take the fitting one for each place
    // where it is shown.
    programIcon.addFile(QStringLiteral(":/icons/program64.png"));
    setWindowIcon(programIcon);
    QFont mainFont = QApplication::font();
    mainFont.setPointSize(MainFontSize);
    setFont(mainFont);
    CreateMenus();
    CreateToolBar();
    CreateList();
    CreateStatusBar();
    // Must follow the four Create calls, because it sets the tool tip of ToolButton1Add and the
    // headers of MainListView.
    ShowTexts();

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(MenuControlBar);
    // The list has the only stretch, so it takes the height that the tool band leaves, and all of
    // it when the band is hidden.
    column->addWidget(MainListView, 1);
    setCentralWidget(client);

    mxTipDialogMain = new TTipDialog(this);
    MainOpenDialog = new QFileDialog(this);
    MainSaveDialog = new QFileDialog(this);
    // Takes windowIcon(), so the window's icon has to be set before. The object exists even
    // without a system tray and is merely not shown then.
    CoolTrayIcon = new QSystemTrayIcon(windowIcon(), this);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon->show();

    FormMain = this;
    SetModalFormOwner(this);
    // The watch calls back when the window is asked to close; CloseAskedDuringAnalysis itself
    // decides whether an analysis is really running.
    closeWatch_ =
        std::make_unique<TBlockedCloseWatch>(*this, [this] { CloseAskedDuringAnalysis(); });
    // Uses the tip dialog, the menus, the list and the status bar, all of which must exist by now.
    FormCreate();
}

TFormMain::~TFormMain() {
    // Cleared only if the pointer still means this window, so that destroying it cannot take the
    // place of another one that has registered since.
    if (FormMain == this) {
        FormMain = nullptr;
        SetModalFormOwner(nullptr);
    }
}

// Creates the items first, in the order in which they appear, and connects them at the end.
// RecentProjects and Language stay empty here; BuildRecentProjectsMenu and BuildLanguageMenu fill
// them from FormCreate.
void TFormMain::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("FormMainMenu"));
    // The menus keep the system's font; a language file sets the window's only.
    bar->setFont(QApplication::font());

    MenuFile = AddMenu(bar, "MenuFile", QT_TR_NOOP("&File"));
    AddLogFiles =
        AddMenuItem(MenuFile, "AddLogFiles", QT_TR_NOOP("Add Log Files"), Qt::CTRL | Qt::Key_A);
    RemoveSelectedLogFiles = AddMenuItem(MenuFile, "RemoveSelectedLogFiles",
                                         QT_TR_NOOP("Remove Selected Log Files"), Qt::Key_Delete);
    RemoveAllLogFiles =
        AddMenuItem(MenuFile, "RemoveAllLogFiles", QT_TR_NOOP("Remove All Log Files"));
    UndoRemove = AddMenuItem(MenuFile, "UndoRemove", QT_TR_NOOP("Undo Remove"), QKeySequence::Undo);
    // There is nothing to undo yet. From here on the item is enabled exactly while removals_ holds
    // something, so code that changes removals_ must set it too.
    UndoRemove->setEnabled(false);
    AddSeparator(MenuFile, "N6");
    OpenProject =
        AddMenuItem(MenuFile, "OpenProject", QT_TR_NOOP("Open Log Project"), Qt::CTRL | Qt::Key_O);
    RecentProjects = AddMenu(MenuFile, "RecentProjects", QT_TR_NOOP("Recent Projects"));
    SaveProject =
        AddMenuItem(MenuFile, "SaveProject", QT_TR_NOOP("Save Log Project"), Qt::CTRL | Qt::Key_S);
    CloseProject = AddMenuItem(MenuFile, "CloseProject", QT_TR_NOOP("Close Log Project"));
    AddSeparator(MenuFile, "S1");
    ExitProgram = AddMenuItem(MenuFile, "ExitProgram", QT_TR_NOOP("Exit"), Qt::ALT | Qt::Key_F4);

    MenuView = AddMenu(bar, "MenuView", QT_TR_NOOP("&View"));
    ToolBar = AddMenuItem(MenuView, "ToolBar", QT_TR_NOOP("ToolBar"));
    ToolBar->setCheckable(true);
    StatusBar = AddMenuItem(MenuView, "StatusBar", QT_TR_NOOP("Status Bar"));
    StatusBar->setCheckable(true);
    AddSeparator(MenuView, "N3");
    Language = AddMenu(MenuView, "Language", QT_TR_NOOP("Language"));

    Option = AddMenu(bar, "Option", QT_TR_NOOP("&Option"));
    Setting_General = AddMenuItem(Option, "Setting_General", QT_TR_NOOP("General"));
    Time = AddMenuItem(Option, "Time", QT_TR_NOOP("Time"));
    OutputOption1 = AddMenuItem(Option, "OutputOption1", QT_TR_NOOP("Output Option"));

    MenuAnalysis = AddMenu(bar, "MenuAnalysis", QT_TR_NOOP("&Analysis"));
    Start1 = AddMenuItem(MenuAnalysis, "Start1", QT_TR_NOOP("Start"), Qt::Key_F9);

    MenuTools = AddMenu(bar, "MenuTools", QT_TR_NOOP("&Tools"));
    DownloadLog1 =
        AddMenuItem(MenuTools, "DownloadLog1", QT_TR_NOOP("Download Log"), Qt::CTRL | Qt::Key_D);

    MenuHelp = AddMenu(bar, "MenuHelp", QT_TR_NOOP("&Help"));
    Context = AddMenuItem(MenuHelp, "Context", QT_TR_NOOP("Context"), Qt::Key_F1);
    FAQPages = AddMenuItem(MenuHelp, "FAQPages", QT_TR_NOOP("FAQ Pages"));
    ShowTips = AddMenuItem(MenuHelp, "ShowTips", QT_TR_NOOP("Show Tips"));
    AddSeparator(MenuHelp, "N1");
    AboutQuorvane = AddMenuItem(MenuHelp, "AboutQuorvane", QT_TR_NOOP("About Quorvane"));

    connect(AddLogFiles, &QAction::triggered, this, &TFormMain::AddLogFilesClick);
    connect(RemoveSelectedLogFiles, &QAction::triggered, this,
            &TFormMain::RemoveSelectedLogFilesClick);
    connect(RemoveAllLogFiles, &QAction::triggered, this, &TFormMain::RemoveAllLogFilesClick);
    connect(UndoRemove, &QAction::triggered, this, &TFormMain::UndoRemoveClick);
    connect(OpenProject, &QAction::triggered, this, &TFormMain::OpenProjectClick);
    connect(SaveProject, &QAction::triggered, this, &TFormMain::SaveProjectClick);
    connect(CloseProject, &QAction::triggered, this, &TFormMain::CloseProjectClick);
    connect(ExitProgram, &QAction::triggered, this, &TFormMain::ExitProgramClick);
    // The signal triggered comes from the user's choice and not from setChecked.
    // ApplyWindowSettings can therefore tick the item at start without ToolBarClick writing the
    // setting back.
    connect(ToolBar, &QAction::triggered, this, &TFormMain::ToolBarClick);
    connect(StatusBar, &QAction::triggered, this, &TFormMain::StatusBarClick);
    connect(Setting_General, &QAction::triggered, this, &TFormMain::Setting_GeneralClick);
    connect(Time, &QAction::triggered, this, &TFormMain::TimeClick);
    connect(OutputOption1, &QAction::triggered, this, &TFormMain::OutputOption1Click);
    connect(Start1, &QAction::triggered, this, &TFormMain::Start1Click);
    connect(DownloadLog1, &QAction::triggered, this, &TFormMain::DownloadLog1Click);
    connect(Context, &QAction::triggered, this, &TFormMain::ContextClick);
    connect(FAQPages, &QAction::triggered, this, &TFormMain::FAQPagesClick);
    connect(ShowTips, &QAction::triggered, this, &TFormMain::ShowTipsClick);
    connect(AboutQuorvane, &QAction::triggered, this, &TFormMain::AboutQuorvaneClick);
}

void TFormMain::CreateToolBar() {
    // The names stand in the order of TToolBarImage, whose values index ImageListToolBars. A
    // picture added to the enum needs its name at the same place here, or the buttons would show
    // each other's pictures.
    const char* const pictures[ToolBarImageCount] = {
        "add", "remove", "remove-inactive", "start", "start-inactive", "download", "help"};
    for (int i = 0; i < ToolBarImageCount; ++i)
        ImageListToolBars[i] = QIcon(QStringLiteral(":/icons/%1.png").arg(pictures[i]));

    MenuControlBar = new QFrame(this);
    MenuControlBar->setObjectName(QStringLiteral("MenuControlBar"));
    MenuControlBar->setFixedHeight(ControlBarHeight);
    // A child of the band without a layout, so nothing sizes it by itself; MenuControlBarResize
    // does that.
    MenuToolBar = new QToolBar(MenuControlBar);
    MenuToolBar->setObjectName(QStringLiteral("MenuToolBar"));
    MenuToolBar->setIconSize(ToolPictureSize);
    MenuToolBar->setMovable(false);
    MenuToolBar->setFloatable(false);
    MenuToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    // The buttons are children of the tool bar, which deletes them, and the icon is chosen by enum
    // value rather than by file name so that UpdateToolButtons can swap it later.
    const auto addButton = [this](const char* name, TToolBarImage image) {
        auto* button = new QToolButton(MenuToolBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(ImageListToolBars[image]);
        button->setIconSize(ToolPictureSize);
        button->setFixedSize(ToolButtonSize);
        button->setAutoRaise(true);
        MenuToolBar->addWidget(button);
        return button;
    };
    // Both start inactive-looking: the list starts empty.
    ToolButton1Add = addButton("ToolButton1Add", AddImage);
    ToolButton2Del = addButton("ToolButton2Del", RemoveInactiveImage);
    ToolButton3Analysis = addButton("ToolButton3Analysis", StartInactiveImage);
    ToolButton4Download = addButton("ToolButton4Download", DownloadImage);
    ToolButton5Help = addButton("ToolButton5Help", HelpImage);

    // Reports the band's resizing to eventFilter. The tool bar has to exist before, since the
    // handler changes its size.
    MenuControlBar->installEventFilter(this);

    connect(ToolButton1Add, &QToolButton::clicked, this, &TFormMain::AddLogFilesClick);
    connect(ToolButton2Del, &QToolButton::clicked, this, &TFormMain::RemoveSelectedLogFilesClick);
    connect(ToolButton3Analysis, &QToolButton::clicked, this, &TFormMain::Start1Click);
    connect(ToolButton4Download, &QToolButton::clicked, this, &TFormMain::DownloadLog1Click);
    connect(ToolButton5Help, &QToolButton::clicked, this, &TFormMain::ContextClick);
}

// Sets up the list as a flat table of three columns: path, time range and size. It is filled
// through AddListItem and takes dropped files through the filter on its viewport.
void TFormMain::CreateList() {
    MainListView = new QTreeWidget(this);
    MainListView->setObjectName(QStringLiteral("MainListView"));
    MainListView->setColumnCount(3);
    // The paths take what the window gives; a long one loses its folders' start, not the
    // file's name, and shows whole as the row's tip. The other two keep their stored widths.
    MainListView->header()->setStretchLastSection(false);
    MainListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    MainListView->setTextElideMode(Qt::ElideLeft);
    MainListView->setRootIsDecorated(false);
    MainListView->setItemsExpandable(false);
    // Sorting must stay off: RemoveRows and ShowTexts take the item at position i for row i of
    // logList_, and a sorted view would remove or relabel the wrong files.
    MainListView->setSortingEnabled(false);
    // Ctrl and Shift select several rows, which RemoveSelectedLogFilesClick removes in one step.
    MainListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MainListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    MainListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MainListView->setAcceptDrops(true);
    MainListView->viewport()->setAcceptDrops(true);
    // The view receives its drag and drop events through the viewport, so the filter has to sit
    // there and not on MainListView.
    MainListView->viewport()->installEventFilter(this);
    // The pictures follow the selection however it changes: mouse, keyboard or removal.
    connect(MainListView, &QTreeWidget::itemSelectionChanged, this, &TFormMain::UpdateToolButtons);

    MainListPopupMenu = new QMenu(this);
    MainListPopupMenu->setObjectName(QStringLiteral("MainListPopupMenu"));
    // These are separate actions without shortcuts. The same key on two actions of one window is
    // ambiguous to Qt, and then neither of them runs.
    PopAddLogFiles = AddMenuItem(MainListPopupMenu, "PopAddLogFiles", QT_TR_NOOP("Add Log Files"));
    PopRemoveSelectedLogFiles = AddMenuItem(MainListPopupMenu, "PopRemoveSelectedLogFiles",
                                            QT_TR_NOOP("Remove Selected Log Files"));
    PopRemoveAllLogFIles =
        AddMenuItem(MainListPopupMenu, "PopRemoveAllLogFIles", QT_TR_NOOP("Remove All Log FIles"));
    MainListPopupMenu->addSeparator();
    SaveAsLogProject1 =
        AddMenuItem(MainListPopupMenu, "SaveAsLogProject1", QT_TR_NOOP("Save Log Project"));
    Close1 = AddMenuItem(MainListPopupMenu, "Close1", QT_TR_NOOP("Close Log Project"));
    connect(PopAddLogFiles, &QAction::triggered, this, &TFormMain::AddLogFilesClick);
    connect(PopRemoveSelectedLogFiles, &QAction::triggered, this,
            &TFormMain::RemoveSelectedLogFilesClick);
    connect(PopRemoveAllLogFIles, &QAction::triggered, this, &TFormMain::RemoveAllLogFilesClick);
    connect(SaveAsLogProject1, &QAction::triggered, this, &TFormMain::SaveProjectClick);
    connect(Close1, &QAction::triggered, this, &TFormMain::CloseProjectClick);
    MainListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position is given in the viewport's coordinates. Mapped through
    // MainListView itself, the menu would open too high by the height of the header.
    connect(MainListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        MainListPopupMenu->popup(MainListView->viewport()->mapToGlobal(at));
    });
}

void TFormMain::CreateStatusBar() {
    FormMainmxStatusBar = statusBar();
    FormMainmxStatusBar->setObjectName(QStringLiteral("FormMainmxStatusBar"));
    FormMainmxStatusBar->setFixedHeight(StatusBarHeight);
    // The bar has a fixed height of 19 pixels, and without the grip its right end stays free.
    FormMainmxStatusBar->setSizeGripEnabled(false);
    StatusLight = new TStatusLight(FormMainmxStatusBar);
    StatusLight->setObjectName(QStringLiteral("StatusLight"));
    StatusPanel1 = new QLabel(FormMainmxStatusBar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(StatusPanelWidth);
    StatusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FormMainmxStatusBar->addWidget(StatusLight);
    FormMainmxStatusBar->addWidget(StatusPanel1);
}

// Builds a new object for each call and keeps none in the window, so callers need not care about
// the lifetime of a shared one.
TSettingsFile TFormMain::Settings() const {
    return TSettingsFile(SettingsFilePath());
}

// Runs once, at the end of the constructor. The product name goes in as caption before
// InitLanguage, because a language file may replace it; with the built-in language it stays.
void TFormMain::FormCreate() {
    ShowCaption(QString::fromLatin1(ProductName));
    InitLanguage();
    // Opens the way for FormActivate, which shows the tips at the first activation and not during
    // construction.
    StartupTipsPending = true;
    ApplyWindowSettings();
    // Part files of downloads that a killed program left behind.
    RemoveStalePartFiles(Settings().ReadFolder(DownloadFolderSetting));
    OptionPage = 0;
    // The drop hook of the log list is the event filter on its viewport (ListDropFiles).
}

// Applies the stored look. Nothing here writes to the settings; the ticks are set with setChecked,
// which does not run the click handlers.
void TFormMain::ApplyWindowSettings() {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The screen's size is handed over with the settings, so it must be known before they are
    // read.
    const TWindowSettings stored = ReadWindowSettings(Settings(), screen.width(), screen.height());
    // Used as read: a position outside the screen is not corrected.
    move(stored.Geometry.Left, stored.Geometry.Top);
    // Position and size are set before the maximized state, so that the window has an ordinary
    // geometry to go back to when the user restores it.
    resize(stored.Geometry.Width, stored.Geometry.Height);
    if (stored.Max)
        setWindowState(windowState() | Qt::WindowMaximized);
    mxTipDialogMain->SetShowAtStartup(stored.Tips);
    MenuControlBar->setVisible(stored.ToolsBar);
    ToolBar->setChecked(stored.ToolsBar);
    FormMainmxStatusBar->setVisible(stored.StatusBar);
    StatusBar->setChecked(stored.StatusBar);
    // Only columns 1 and 2 have a stored width; column 0 stretches over what is left.
    MainListView->setColumnWidth(1, stored.TimeRangeWidth);
    MainListView->setColumnWidth(2, stored.FileSizeWidth);
    BuildRecentProjectsMenu();
}

void TFormMain::SaveWindowSettings() {
    // The braces are filled by position, y() before x(). They must follow the field order of the
    // geometry type; swapped, the window would come back at a mirrored place.
    SaveWindowGeometry(Settings(), isMaximized(), {y(), x(), width(), height()});
    SaveListColumns(Settings(), MainListView->columnWidth(1), MainListView->columnWidth(2));
}

// Sets the visible texts again from their English sources, so it can be run any number of times.
// It is called once by the constructor and then at each LanguageChange event.
void TFormMain::ShowTexts() {
    // findChildren searches all levels below the window, so the items of submenus and of the popup
    // menu are reached as well. An action without the property gives an invalid QVariant and is
    // passed over.
    for (QAction* item : findChildren<QAction*>())
        if (const QVariant source = item->property(SourceTextProperty); source.isValid())
            item->setText(tr(source.toByteArray().constData()));
    ToolButton1Add->setToolTip(tr("Add Log Files"));
    MainListView->setHeaderLabels({tr("Log Files"), tr("Time Range"), tr("File Size")});
    // The time range and the size contain words to translate, so they are made anew from the rows;
    // this needs the items and the rows in the same order.
    for (int i = 0; i < MainListView->topLevelItemCount(); ++i)
        ShowRowCells(*MainListView->topLevelItem(i), logList_.Rows()[std::size_t(i)]);
}

void TFormMain::changeEvent(QEvent* event) {
    // The base class goes first, so that Qt's own handling of the change is done before the texts
    // are replaced.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ShowTexts();
    // The tips open once the activation is through, not inside it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &TFormMain::FormActivate, Qt::QueuedConnection);
}

void TFormMain::FormActivate() {
    // Every later activation ends here, for example the return from another program.
    if (!StartupTipsPending)
        return;
    // Cleared before the dialog opens: closing the dialog activates this window again, and a flag
    // still set would bring the tips up a second time.
    StartupTipsPending = false;
    if (mxTipDialogMain->ShowAtStartup()) {
        LoadTips();
        ShowTipDialog();
    }
}

// The single gate for closing: the window's close box, "Exit" and the close after a stopped
// analysis all pass here. An ignored event leaves the window open, and the window settings are
// then not saved.
void TFormMain::closeEvent(QCloseEvent* event) {
    if (!MayCloseList()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFormMain::FormClose() {
    SaveWindowSettings();
}

// Looks at two objects, the tool band and the list's viewport. The band gets its filter in
// CreateToolBar, before CreateList makes the list, which is why MainListView is tested before its
// viewport is asked for.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MenuControlBar && event->type() == QEvent::Resize) {
        MenuControlBarResize();
    } else if (MainListView && watched == MainListView->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The enter and move events derive from QDropEvent in Qt, so one cast serves both.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            // Returning true ends the event here, so the view's own drag handling, which knows
            // nothing of files, does not run.
            return true;
        }
        case QEvent::Drop:
            ListDropFiles(static_cast<QDropEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::MenuControlBarResize() {
    // Keeps the tool bar as large as the band; it has a fixed size, so without this call it would
    // stay at its old width when the window grows.
    MenuToolBar->setFixedSize(MenuControlBar->width(), MenuControlBar->height());
}

// Language files.

void TFormMain::InitLanguage() {
    // Read before BuildLanguageMenu, which ticks the item whose caption equals LanguageName.
    LanguageName = ReadLanguageName(Settings());
    BuildLanguageMenu();
    // The built-in language needs no file, so font and caption stay as the constructor and
    // FormCreate set them.
    if (!IsBuiltInLanguage(LanguageName))
        LoadLanguage(LanguageName);
}

void TFormMain::BuildLanguageMenu() {
    int number = 0;
    for (const std::string& caption : LanguageCaptions()) {
        // The menu shows the language's own name for itself, while the caption kept below as data
        // is what identifies it.
        QAction* item = Language->addAction(LanguageOwnName(caption));
        item->setObjectName(QStringLiteral("A%1").arg(number++));
        // The caption's own bytes, so that the stored name is the file's name exactly.
        item->setData(QByteArray::fromStdString(caption));
        item->setCheckable(true);
        // If the stored name matches no caption, no item is ticked; LanguageItemClick therefore
        // tests CheckedLanguageItem before it unticks it.
        if (caption == LanguageName) {
            item->setChecked(true);
            CheckedLanguageItem = item;
        }
        connect(item, &QAction::triggered, this, [this, item] { LanguageItemClick(item); });
    }
}

void TFormMain::LoadLanguage(const std::string& name) {
    const TLanguageFile language = ReadLanguageFile(LanguageFilePath(name));
    // Qt draws every script from Unicode: the character set says how the file's texts are
    // encoded, and the font takes only the size.
    QFont languageFont = font();
    // The window's font is copied and only its size changed, so the family stays the same from one
    // language to the next.
    languageFont.setPointSize(language.Size);
    setFont(languageFont);
    // Goes through ShowCaption, so the star of a changed list survives the new caption.
    ShowCaption(FromLanguageCharset(language.Caption, language.Charset));
}

void TFormMain::LanguageItemClick(QAction* item) {
    // Qt has already flipped the item's tick; it changes only once the switch is done.
    item->setChecked(item == CheckedLanguageItem);
    std::string name = item->data().toByteArray().toStdString();
    std::erase(name, '&');
    WriteLanguageName(Settings(), name);
    LanguageName = name;
    // Comes before LoadLanguage, which then sets the font size and the caption of the language
    // chosen.
    FollowLanguage(name);
    LoadLanguage(name);
    // The old tick goes before the new one is set. When the user picks the current language again,
    // both are the same item, and the other order would leave it unticked.
    if (CheckedLanguageItem)
        CheckedLanguageItem->setChecked(false);
    item->setChecked(true);
    CheckedLanguageItem = item;
}

// View and Help.

void TFormMain::ToolBarClick() {
    // The item's tick has changed already: show the band to match and store the choice.
    MenuControlBar->setVisible(ToolBar->isChecked());
    WriteToolsBarShown(Settings(), ToolBar->isChecked());
}

// Works like ToolBarClick: Qt has already changed the tick, and the bar and the stored choice
// follow it.
void TFormMain::StatusBarClick() {
    FormMainmxStatusBar->setVisible(StatusBar->isChecked());
    WriteStatusBarShown(Settings(), StatusBar->isChecked());
}

void TFormMain::ExitProgramClick() {
    // Goes through closeEvent, so the question about unsaved changes comes here too, and the user
    // can still stay.
    close();
}

void TFormMain::ContextClick() {
    OpenProgramHelpFile(HelpLogList);
}

void TFormMain::FAQPagesClick() {
    ShellOpen(FaqPageURL);
}

void TFormMain::ShowTipsClick() {
    LoadTips();
    ShowTipDialog();
}

void TFormMain::LoadTips() {
    // When the tips file gives nothing, the dialog keeps the texts it has and still opens. The
    // tips are read again for each showing, because ShowTipDialog empties them afterwards.
    if (const auto tips = ReadTipsFile(TipsFilePath())) {
        QStringList texts;
        for (const std::string& tip : *tips)
            texts.append(FromLocal(tip));
        mxTipDialogMain->SetTips(texts);
    }
}

void TFormMain::ShowTipDialog() {
    mxTipDialogMain->Execute();
    mxTipDialogMain->SetTips({});
    // The check box may have been changed while the dialog was open, so its state is read after
    // Execute and stored.
    mxTipDialogMainClose(mxTipDialogMain->ShowAtStartup());
}

void TFormMain::mxTipDialogMainClose(bool showAtStartup) {
    WriteStartupTips(Settings(), showAtStartup);
}

void TFormMain::Setting_GeneralClick() {
    // The page is passed through the global OptionPage, which the constructor of TFormOption
    // reads. It must be set before the form is created; 0, 1 and 2 here and below are the tabs
    // General, Time and Out Options.
    OptionPage = 0;
    ShowModalForm<TFormOption>();
}

void TFormMain::TimeClick() {
    OptionPage = 1;
    ShowModalForm<TFormOption>();
}

void TFormMain::OutputOption1Click() {
    OptionPage = 2;
    ShowModalForm<TFormOption>();
}

void TFormMain::Start1Click() {
    // Marks the time in which a request to close has to stop the run first. RunAnalysisCommand
    // returns when the command is over, so the flag covers its dialogs too.
    analysing_ = true;
    RunAnalysisCommand(logList_.Paths());
    analysing_ = false;
    // The wish is reset before close() is called. If the user then cancels at the question about
    // unsaved changes, the window stays, and the next analysis does not end by closing it.
    if (std::exchange(closeAfterAnalysis_, false))
        close();
}

void TFormMain::CloseAskedDuringAnalysis() {
    // Without a running analysis the ordinary closeEvent is enough, and once the user has agreed
    // to stop, further requests do not ask again.
    if (!analysing_ || closeAfterAnalysis_)
        return;
    // The parent is the modal window open at the moment, so the question lies above it and can be
    // answered.
    QMessageBox ask(QMessageBox::Question, QString::fromLatin1(ProductName),
                    tr("An analysis is running. Stop it and close Quorvane?"),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeModalWidget());
    ask.setObjectName(QStringLiteral("StopAnalysisBox"));
    ask.setTextFormat(Qt::PlainText);
    ask.button(QMessageBox::Yes)->setText(tr("&Stop and Close"));
    ask.button(QMessageBox::No)->setText(tr("&Go On"));
    ask.setDefaultButton(QMessageBox::No);
    // Escape, like the default button, means to go on, so a hasty key does not throw the analysis
    // away.
    ask.setEscapeButton(QMessageBox::No);
    // exec() processes events while the question is open, so the analysis may have ended
    // meanwhile. The second test of analysing_ keeps a late "Yes" from cancelling a run that is
    // over and from leaving the closing wish set for the next one.
    if (ask.exec() != QMessageBox::Yes || !analysing_)
        return;
    // The run ends after the file being read; the window that shows it closes as its Escape
    // closes it.
    closeAfterAnalysis_ = true;
    ProgramRun().Cancel();
    // By now the question is closed, so the active modal widget is the window under it. The actual
    // close() follows in Start1Click, after the command has returned.
    if (auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        shown->reject();
}

void TFormMain::DownloadLog1Click() {
    RunDownloadCommand(*this);
}

void TFormMain::AboutQuorvaneClick() {
    ShowModalForm<TAboutForm>();
}

// The log list.

void TFormMain::AddLogFile(const std::string& path) {
    // For files added one at a time, with a box for each refusal. ReadLogProject calls
    // AdmitLogFile directly instead, to gather the messages.
    const std::string refused = AdmitLogFile(path);
    if (!refused.empty())
        ShowWarningBox(TranslatedMessage(refused));
}

// Adds one file to logList_ and, if it was accepted, to the view. An empty result means added;
// otherwise it is the reason, still untranslated, for the caller to show. A refused file changes
// neither the list, nor the undo steps, nor the changed mark.
std::string TFormMain::AdmitLogFile(const std::string& path) {
    TAdmissionResult outcome = logList_.Add(path, ProgramRun().LogFormat);
    if (outcome != TAdmission::Added)
        return std::move(outcome.Message);
    // Add has put the new row at the end, and AddListItem appends its item at the end as well,
    // which keeps the two in step.
    AddListItem(logList_.Rows().back());
    // The kept copies do not contain the new file, and undoing with one of them would drop it from
    // the list without a word. Adding therefore ends the chance to undo.
    removals_.clear();
    UndoRemove->setEnabled(false);
    SetListChanged(true);
    return {};
}

void TFormMain::AddListItem(const TLogRow& row) {
    // Constructed with the view as parent, the item is appended as the last row and belongs to the
    // view.
    auto* item = new QTreeWidgetItem(MainListView, {FromLocal(row.Path)});
    item->setToolTip(0, item->text(0));
    ShowRowCells(*item, row);
}

// Changes the pictures only; the buttons stay enabled and can be clicked. The selection signal
// runs this by itself, but a file added leaves the selection alone, so methods that add files call
// it at their end.
void TFormMain::UpdateToolButtons() {
    const bool selected = MainListView->selectionModel()->hasSelection();
    ToolButton2Del->setIcon(ImageListToolBars[selected ? RemoveImage : RemoveInactiveImage]);
    const bool listed = !logList_.Rows().empty();
    ToolButton3Analysis->setIcon(ImageListToolBars[listed ? StartImage : StartInactiveImage]);
}

void TFormMain::AddLogFilesClick() {
    // MainOpenDialog is shared with OpenProjectClick, so title, mode and filters are set anew
    // before each use.
    MainOpenDialog->setWindowTitle(tr("Open"));
    MainOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    MainOpenDialog->setFileMode(QFileDialog::ExistingFiles);
    MainOpenDialog->setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = LogFileFilters();
    MainOpenDialog->setNameFilters(filters);
    MainOpenDialog->selectNameFilter(filters.first());
    // Clears the name left from the last use, which may have been a project file.
    MainOpenDialog->selectFile(QString());
    if (ExecFileDialog(MainOpenDialog, LogFolderSetting))
        for (const QString& file : MainOpenDialog->selectedFiles())
            AddLogFile(LocalPath(file));
    UpdateToolButtons();
}

bool TFormMain::ExecFileDialog(QFileDialog* dialog, const TTextSetting& folder) {
    const QString stored = FromLocal(Settings().ReadString(folder));
    // An empty stored folder has to be tested apart: QDir takes an empty path for the current
    // folder, which exists. Both an empty and a vanished folder lead to the home folder.
    dialog->setDirectory(!stored.isEmpty() && QDir(stored).exists() ? stored : QDir::homePath());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The folder of the file chosen, which a typed path may have named apart from the one shown.
    if (const QStringList chosen = dialog->selectedFiles(); accepted)
        Settings().WriteStringQuiet(
            folder, LocalPath(chosen.isEmpty() ? dialog->directory().absolutePath()
                                               : QFileInfo(chosen.first()).absolutePath()));
    // Enter in the name box while its completion list shows closes the dialog but not the
    // list, which would keep the keyboard.
    for (const QCompleter* completer : dialog->findChildren<QCompleter*>())
        completer->popup()->hide();
    activateWindow();
    // If no widget of the window has the focus after the dialog, the list gets it, so that the
    // keyboard works on the rows at once.
    if (focusWidget() == nullptr)
        MainListView->setFocus();
    return accepted;
}

void TFormMain::RemoveSelectedLogFilesClick() {
    std::vector<std::size_t> rows;
    // selectedRows gives one index for a row and not one for each of its cells. The order is that
    // of the selection, not of the list; RemoveRows sorts for itself.
    for (const QModelIndex& index : MainListView->selectionModel()->selectedRows())
        rows.push_back(std::size_t(index.row()));
    RemoveRows(rows);
    UpdateToolButtons();
}

void TFormMain::RemoveAllLogFilesClick() {
    std::vector<std::size_t> rows(logList_.Rows().size());
    // Fills in all row numbers: three files give 0, 1, 2. An empty list gives an empty vector,
    // which RemoveRows ignores.
    std::iota(rows.begin(), rows.end(), std::size_t(0));
    RemoveRows(rows);
    UpdateToolButtons();
}

void TFormMain::RemoveRows(const std::vector<std::size_t>& rows) {
    // Without rows there must be no undo step, or "Undo Remove" would be offered and do nothing.
    if (rows.empty())
        return;
    // The whole list is copied before Remove changes it, so one undo step brings back all the rows
    // of one removal, in their old places.
    removals_.push_back({logList_.Rows(), listChanged_});
    UndoRemove->setEnabled(true);
    logList_.Remove(rows);
    std::vector<std::size_t> downwards = rows;
    // Items are deleted from the bottom up, because a deletion moves the rows below it. With rows
    // 1 and 3, deleting 3 first leaves 1 in place; the other way round, the old row 3 would by
    // then be at 2 and its neighbour would go. Deleting a QTreeWidgetItem also takes it out of the
    // view.
    std::ranges::sort(downwards, std::greater());
    for (const std::size_t row : downwards)
        delete MainListView->topLevelItem(int(row));
    SetListChanged(true);
}

// Takes back the latest removal; repeated calls go back step by step. The stored rows replace the
// current ones as a whole and the view is rebuilt from them, rather than single rows being put
// back.
void TFormMain::UndoRemoveClick() {
    if (removals_.empty())
        return;
    TRemoval removal = std::move(removals_.back());
    removals_.pop_back();
    UndoRemove->setEnabled(!removals_.empty());
    // The rows that come back are selected, so that the user sees what returned.
    std::set<std::string> before;
    // The paths listed just before the undo. If b was removed from a, b, c, the set holds a and c,
    // and of the three rows restored b is the one not found and so selected.
    for (const TLogRow& row : logList_.Rows())
        before.insert(row.Path);
    // Must come after the set is filled and before the loop below, since both read
    // logList_.Rows().
    logList_.Restore(std::move(removal.Rows));
    MainListView->clear();
    for (const TLogRow& row : logList_.Rows()) {
        AddListItem(row);
        // AddListItem has just appended the row, so its item is the last one.
        if (!before.contains(row.Path))
            MainListView->topLevelItem(MainListView->topLevelItemCount() - 1)->setSelected(true);
    }
    SetListChanged(removal.Changed);
    UpdateToolButtons();
}

void TFormMain::SetListChanged(bool changed) {
    listChanged_ = changed;
    // The star is put before a copy, and caption_ stays without it. "Quorvane" shows as
    // "*Quorvane", and marking the list again does not add a second star.
    setWindowTitle(changed ? QStringLiteral("*") + caption_ : caption_);
}

// Changes the name part of the title and lets SetListChanged compose the rest, with the mark as it
// stands.
void TFormMain::ShowCaption(const QString& caption) {
    caption_ = caption;
    SetListChanged(listChanged_);
}

// Tells whether the present list may be given up. An unchanged list is given up without a
// question; the callers do nothing further on false.
bool TFormMain::MayCloseList() {
    if (!listChanged_)
        return true;
    QMessageBox ask(QMessageBox::Question, QString::fromLatin1(ProductName),
                    tr("The log list has changes that no project file holds.\n"
                       "Save them as a log project before the list is closed?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    ask.setObjectName(QStringLiteral("SaveChangesBox"));
    ask.setTextFormat(Qt::PlainText);
    ask.setDefaultButton(QMessageBox::Save);
    ask.setEscapeButton(QMessageBox::Cancel);
    // Each answer has its key.
    ask.button(QMessageBox::Save)->setText(tr("&Save"));
    ask.button(QMessageBox::Discard)->setText(tr("&Discard"));
    ask.button(QMessageBox::Cancel)->setText(tr("&Cancel"));
    switch (ask.exec()) {
    case QMessageBox::Save:
        SaveProjectClick();
        // SaveProjectClick returns no result, so the mark tells it: a cancelled file dialog or a
        // failed write leaves listChanged_ set, and the list is then not closed.
        return !listChanged_;
    // The mark is not cleared here. If a project chosen afterwards cannot be read, ReadLogProject
    // leaves the list in place, and it still counts as changed.
    case QMessageBox::Discard:
        return true;
    // Cancel, and Escape with it, keeps the list.
    default:
        return false;
    }
}

void TFormMain::BuildRecentProjectsMenu() {
    // Later: the item that was chosen may be the one whose signal runs now.
    for (QAction* item : RecentProjects->actions()) {
        // actions() returned its own list, so taking items out of the menu does not disturb the
        // loop.
        RecentProjects->removeAction(item);
        item->deleteLater();
    }
    const std::vector<std::string> paths = ReadRecentProjects(Settings());
    int number = 0;
    for (const std::string& path : paths) {
        ++number;
        QString caption = FromLocal(path);
        // A single & would be taken as a key mark and vanish: the path /logs/a&b.qlx is given as
        // /logs/a&&b.qlx and shown with one &. The & before the number is meant, and makes the
        // digit the item's key.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item =
            RecentProjects->addAction(QStringLiteral("&%1 %2").arg(number).arg(caption));
        item->setObjectName(QStringLiteral("Recent%1").arg(number));
        // The handler keeps its own copy of the path, since the vector ends with this method.
        // ReadLogProject refers to that copy while it rebuilds the menu, one more reason why the
        // old items are deleted later and not at once.
        connect(item, &QAction::triggered, this, [this, path] { OpenRecentProject(path); });
    }
    // With no projects to offer, the submenu is greyed instead of opening empty.
    RecentProjects->setEnabled(!paths.empty());
}

void TFormMain::OpenRecentProject(const std::string& path) {
    if (MayCloseList())
        ReadLogProject(path);
}

void TFormMain::ListDropFiles(QDropEvent* event) {
    // Unsupported items, folders among them, are skipped without a word; AddLogFile still
    // reports a duplicate. A path is taken whole, however long it is.
    for (const QUrl& url : event->mimeData()->urls()) {
        // A dragged web link is a URL too, but has no local path.
        if (!url.isLocalFile())
            continue;
        const std::string path = LocalPath(url.toLocalFile());
        if (IsSupportedLogFile(path))
            AddLogFile(path);
    }
    // Accepts the drop even if none of its items was taken.
    event->acceptProposedAction();
    UpdateToolButtons();
}

void TFormMain::OpenProjectClick() {
    // Asked before the file dialog opens, so that a user who keeps the list does not first choose
    // a project in vain.
    if (!MayCloseList())
        return;
    MainOpenDialog->setWindowTitle(tr("Open"));
    MainOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    MainOpenDialog->setFileMode(QFileDialog::ExistingFile);
    MainOpenDialog->setNameFilters({ProjectFilter()});
    MainOpenDialog->selectFile(QString());
    // value(0) gives an empty string, and not a failure, should the dialog return no file.
    if (ExecFileDialog(MainOpenDialog, ProjectFolderSetting))
        ReadLogProject(LocalPath(MainOpenDialog->selectedFiles().value(0)));
    UpdateToolButtons();
}

void TFormMain::ReadLogProject(const std::string& path) {
    std::vector<std::string> paths;
    try {
        // The file is read completely before the list is cleared. If that fails, the old list, its
        // project and its undo steps stay as they were.
        paths = ReadProjectFile(path);
    } catch (const EInOutError& error) {
        NoteRecentProject(Settings(), path, false);
        BuildRecentProjectsMenu();
        ShowWarningBox(TranslatedMessage(error.what()));
        return;
    }
    // The rows and the items are cleared together, before the first file is admitted.
    logList_.Clear();
    MainListView->clear();
    // A project of many bad lines gives one box, not one a line.
    std::vector<std::string> refused;
    for (const std::string& listed : paths)
        if (std::string message = AdmitLogFile(listed); !message.empty())
            refused.push_back(std::move(message));
    ShowProject(ProjectAfterOpen(path));
    // The list then differs from its project file: saving it drops the files refused.
    SetListChanged(!refused.empty());
    // AdmitLogFile drops the undo steps only when it takes a file. A project that is empty or has
    // all its files refused would otherwise keep steps that bring back the former list.
    removals_.clear();
    UndoRemove->setEnabled(false);
    NoteRecentProject(Settings(), path);
    BuildRecentProjectsMenu();
    if (!refused.empty())
        ShowWarningBox(TranslatedMessage(RefusalsMessage(refused)) + ProjectRefusalsNote());
    UpdateToolButtons();
}

void TFormMain::SaveProjectClick() {
    // A project name means that the list already has its file, which is overwritten without
    // asking. A list without a project goes on to the dialog below.
    if (!ProjectInfo.ProjectName.empty()) {
        if (WriteLogProject(projectFile_))
            SetListChanged(false);
        return;
    }
    MainSaveDialog->setWindowTitle(tr("Save"));
    MainSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    MainSaveDialog->setFileMode(QFileDialog::AnyFile);
    MainSaveDialog->setNameFilters({ProjectFilter()});
    if (!ExecFileDialog(MainSaveDialog, ProjectFolderSetting))
        return;
    // The path to write to is the one in the result, not the one chosen in the dialog, and the
    // same path is then remembered for the next save.
    const TProjectFile project =
        ProjectAfterSaveAs(LocalPath(MainSaveDialog->selectedFiles().value(0)));
    // Name, caption and mark change only after the file has been written. After a failure the list
    // still belongs to no project and still counts as changed.
    if (WriteLogProject(project.Path)) {
        ShowProject(project);
        SetListChanged(false);
        NoteRecentProject(Settings(), project.Path);
        BuildRecentProjectsMenu();
    }
}

// Writes the paths alone, in the order of the list; time ranges and sizes are found again when the
// project is opened. A failure is shown here, so callers need just the result.
bool TFormMain::WriteLogProject(const std::string& path) {
    try {
        WriteProjectFile(path, logList_.Paths());
    } catch (const EInOutError& error) {
        ShowWarningBox(TranslatedMessage(error.what()));
        return false;
    }
    UpdateToolButtons();
    return true;
}

void TFormMain::CloseProjectClick() {
    if (!MayCloseList())
        return;
    logList_.Clear();
    MainListView->clear();
    removals_.clear();
    UndoRemove->setEnabled(false);
    // Set directly, because ShowProject below ends in SetListChanged(listChanged_) and so draws
    // the title without the star in one step.
    listChanged_ = false;
    ShowProject({"", "", CaptionWithoutProject()});
    UpdateToolButtons();
}

// Keeps the name, the path and the caption together, so that SaveProjectClick and the title speak
// of the same project. An empty name stands for no project and makes the next save ask for a file.
void TFormMain::ShowProject(const TProjectFile& project) {
    ProjectInfo.ProjectName = project.ProjectName;
    projectFile_ = project.Path;
    ShowCaption(FromLocal(project.Caption));
}
