// The main window: layout, menus, window settings, the tips and the help commands.

#include "AppTestSupport.h"

#include "desktop/app/TipDialog.h"
#include "desktop/widgets/ShellHelpers.h"
#include "desktop/widgets/ShowModalForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

namespace {

// One row of a menu: the item's name (empty for a separator), caption and shortcut.
struct TMenuRow {
    // A separator row leaves the loop in ExpectMenu before names are compared, so its name, "N6"
    // or "" alike, has no effect there.
    const char* Name;
    // The exact text "-" marks a separator row. Any other caption must equal the whole text of the
    // action, with an ampersand if the action has one.
    const char* Caption;
    // An empty sequence, written {}, demands that the item has no shortcut at all; it does not
    // skip the check.
    QKeySequence Shortcut;
};

// Pairs rows and actions by position, so a moved item fails as a renamed one does. A failed size
// check leaves only this function: the calling test goes on with its next menu.
void ExpectMenu(const QMenu* menu, const std::vector<TMenuRow>& rows) {
    const QList<QAction*> items = menu->actions();
    // Must stop here on a mismatch, because the loop indexes the actions by the row number and
    // would run past a shorter menu.
    ASSERT_EQ(items.size(), qsizetype(rows.size())) << menu->objectName().toStdString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QAction* item = items[qsizetype(i)];
        SCOPED_TRACE(rows[i].Caption);
        // Wrapped in a string_view to compare the characters; two plain char pointers would
        // compare addresses.
        if (std::string_view(rows[i].Caption) == "-") {
            EXPECT_TRUE(item->isSeparator());
            continue;
        }
        EXPECT_EQ(item->objectName(), rows[i].Name);
        EXPECT_EQ(item->text(), rows[i].Caption);
        EXPECT_EQ(item->shortcut(), rows[i].Shortcut);
    }
}

// QIcon has no equality operator, so icons are compared by the pixels they render. Both sides have
// to be drawn at the same size for QImage's comparison to mean anything.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(QSize(48, 50)).toImage();
}

} // namespace

class MainWindowTest : public TWindowTest {};

TEST_F(MainWindowTest, MenusToolbarListAndStatusBarAreLaidOut) {
    // Comes before Start() because the tips setting counts from the next start on; changed later,
    // it would not hold for this window.
    TipsOff();
    const auto window = Start();
    const QList<QAction*> menus = window->menuBar()->actions();
    QStringList titles;
    for (const QAction* menu : menus)
        titles << menu->text();
    // The ampersands matter: they give the letters F, V, O, A, T and H that
    // EveryMenuOpensByItsLetter presses with Alt.
    EXPECT_EQ(titles, QStringList({"&File", "&View", "&Option", "&Analysis", "&Tools", "&Help"}));

    ExpectMenu(window->MenuFile,
               {{"AddLogFiles", "Add Log Files", Qt::CTRL | Qt::Key_A},
                {"RemoveSelectedLogFiles", "Remove Selected Log Files", Qt::Key_Delete},
                {"RemoveAllLogFiles", "Remove All Log Files", {}},
                {"UndoRemove", "Undo Remove", Qt::CTRL | Qt::Key_Z},
                {"N6", "-", {}},
                {"OpenProject", "Open Log Project", Qt::CTRL | Qt::Key_O},
                {"RecentProjects", "Recent Projects", {}},
                {"SaveProject", "Save Log Project", Qt::CTRL | Qt::Key_S},
                {"CloseProject", "Close Log Project", {}},
                {"S1", "-", {}},
                {"ExitProgram", "Exit", Qt::ALT | Qt::Key_F4}});
    ExpectMenu(window->MenuView, {{"ToolBar", "ToolBar", {}},
                                  {"StatusBar", "Status Bar", {}},
                                  {"N3", "-", {}},
                                  {"Language", "Language", {}}});
    // ExpectMenu has seen only the caption of the last View item; this ties that item to the
    // submenu object itself.
    EXPECT_EQ(window->MenuView->actions().last()->menu(), window->Language);
    ExpectMenu(window->Option, {{"Setting_General", "General", {}},
                                {"Time", "Time", {}},
                                {"OutputOption1", "Output Option", {}}});
    ExpectMenu(window->MenuAnalysis, {{"Start1", "Start", Qt::Key_F9}});
    ExpectMenu(window->MenuTools, {{"DownloadLog1", "Download Log", Qt::CTRL | Qt::Key_D}});
    ExpectMenu(window->MenuHelp, {{"Context", "Context", Qt::Key_F1},
                                  {"FAQPages", "FAQ Pages", {}},
                                  {"ShowTips", "Show Tips", {}},
                                  {"N1", "-", {}},
                                  {"AboutQuorvane", "About Quorvane", {}}});
    // These items repeat commands of the File menu but must carry no shortcut. In Qt, two active
    // actions with the same shortcut in one window make it ambiguous, and neither is triggered.
    ExpectMenu(window->MainListPopupMenu,
               {{"PopAddLogFiles", "Add Log Files", {}},
                {"PopRemoveSelectedLogFiles", "Remove Selected Log Files", {}},
                {"PopRemoveAllLogFIles", "Remove All Log FIles", {}},
                {"", "-", {}},
                {"SaveAsLogProject1", "Save Log Project", {}},
                {"Close1", "Close Log Project", {}}});

    // Five buttons of 55 by 56 with 48 by 50 pictures, only the first with a hint; the
    // remove and start buttons begin with their inactive-looking pictures.
    const QToolButton* buttons[] = {window->ToolButton1Add, window->ToolButton2Del,
                                    window->ToolButton3Analysis, window->ToolButton4Download,
                                    window->ToolButton5Help};
    for (const QToolButton* button : buttons) {
        EXPECT_EQ(button->size(), QSize(55, 56));
        EXPECT_EQ(button->iconSize(), QSize(48, 50));
        EXPECT_TRUE(button->isEnabled());
        // Compares two truth values: for the Add button the right side is false, so its hint must
        // not be empty; for the other four it is true, so theirs must be.
        EXPECT_EQ(button->toolTip().isEmpty(), button != window->ToolButton1Add);
    }
    EXPECT_EQ(window->ToolButton1Add->toolTip(), "Add Log Files");
    EXPECT_EQ(Picture(window->ToolButton2Del->icon()),
              Picture(window->ImageListToolBars[RemoveInactiveImage]));
    EXPECT_EQ(Picture(window->ToolButton3Analysis->icon()),
              Picture(window->ImageListToolBars[StartInactiveImage]));
    // Exactly one stored size, the one Picture() asks for, so the comparisons above do not depend
    // on which of several sizes Qt would choose.
    for (const QIcon& picture : window->ImageListToolBars)
        EXPECT_EQ(picture.availableSizes(), QList<QSize>{QSize(48, 50)});
    EXPECT_EQ(window->MenuControlBar->height(), 64);

    const QTreeWidgetItem* header = window->MainListView->headerItem();
    EXPECT_EQ(header->text(0), "Log Files");
    EXPECT_EQ(header->text(1), "Time Range");
    EXPECT_EQ(header->text(2), "File Size");
    // The paths take the width the two others leave.
    EXPECT_EQ(window->MainListView->header()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(window->MainListView->columnWidth(1), 180);
    EXPECT_EQ(window->MainListView->columnWidth(2), 100);
    EXPECT_EQ(window->MainListView->selectionMode(), QAbstractItemView::ExtendedSelection);

    EXPECT_EQ(window->FormMainmxStatusBar->height(), 19);
    EXPECT_EQ(window->StatusLight->width(), 50);
    EXPECT_EQ(window->StatusPanel1->width(), 50);
    EXPECT_TRUE(window->StatusPanel1->text().isEmpty());
    // Read before the change as well, so that Busy below is known to come from SetState and not
    // from the initial state.
    EXPECT_EQ(window->StatusLight->State(), TLightState::Free);
    window->StatusLight->SetState(TLightState::Busy);
    EXPECT_EQ(window->StatusLight->State(), TLightState::Busy);

    EXPECT_EQ(window->font().pointSize(), 8);
    // The global pointer has to name this window: TCountedDialog further down expects it as the
    // parent of what ShowModalForm creates.
    EXPECT_EQ(FormMain, window.get());
    EXPECT_EQ(OptionPage, 0);
    // The program folder is the test's own folder, which is why files made with Write(), such as
    // qlx.ini, english.tip and the help pages, are the ones the window reads.
    EXPECT_EQ(AppDir, Folder());
}

// The window system is handed each title as it is: Qt would add the application's display
// name to every one, were one set (a display name of its own no longer follows the name).
TEST_F(MainWindowTest, WindowTitlesAreTheirCaptionsAlone) {
    TipsOff();
    const auto window = Start();
    // Both windows must be shown before the loop: windowHandle() gives null until the native
    // window exists, and the loop dereferences it.
    ShowActive(*window);
    TTipDialog tips(window.get());
    // Shown with show(), not exec(), so that the test keeps control while the dialog is open.
    tips.show();
    for (const auto& [shown, caption] :
         {std::pair<QWidget*, QString>(window.get(), "Quorvane"), {&tips, "Tip of the Day"}}) {
        EXPECT_EQ(shown->windowTitle(), caption);
        EXPECT_EQ(shown->windowHandle()->title(), caption);
    }
    EXPECT_EQ(QCoreApplication::applicationName(), "Quorvane");
    // Without a display name Qt answers with the application name, so the new name must come back.
    // Had one been set, it would still be answered here.
    QCoreApplication::setApplicationName("Renamed");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Renamed");
    // The name belongs to the whole process, so it is put back for the tests that run afterwards.
    QCoreApplication::setApplicationName("Quorvane");
}

TEST_F(MainWindowTest, WithoutSettingsTheWindowIsCentredWithBarsAndTips) {
    const auto window = Start();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The whole screen counts, not the area left by panels. On a screen of 1920 by 1080 the window
    // stands at left (1920 - 638) / 2 = 641 and top (1080 - 468) / 2 = 306.
    EXPECT_EQ(window->geometry(),
              QRect((screen.width() - 638) / 2, (screen.height() - 468) / 2, 638, 468));
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->windowTitle(), "Quorvane");
    EXPECT_TRUE(window->ToolBar->isChecked());
    EXPECT_TRUE(window->StatusBar->isChecked());
    EXPECT_EQ(LanguageName, "English");

    // Counted outside the handler, because expectations inside it would pass unnoticed if no
    // dialog ever came up.
    int tipDialogs = 0;
    // The tips come with the first activation, not with Start(). The handler has to close the
    // dialog, since a modal one holds up the call that opened it.
    WithModals([&] { ShowActive(*window); },
               [&](QWidget* modal) {
                   ++tipDialogs;
                   EXPECT_EQ(modal, window->mxTipDialogMain);
                   modal->close();
               });
    EXPECT_EQ(tipDialogs, 1);
    EXPECT_TRUE(window->MenuControlBar->isVisible());
    EXPECT_TRUE(window->FormMainmxStatusBar->isVisible());
    // Cleared once the tips have been offered, so that a later activation of the same window does
    // not offer them again.
    EXPECT_FALSE(window->StartupTipsPending);
}

TEST_F(MainWindowTest, ClosingStoresTheGeometryAndAMaximizedWindowOnlyItsState) {
    TipsOff();
    {
        // Each block ends the life of its window before the next Start(), so only the stored
        // settings pass from one to the other.
        const auto window = Start();
        window->setGeometry(40, 30, 700, 500);
        window->close();
    }
    EXPECT_EQ(Settings().ReadString("Window", "max", ""), "0");
    // The default 0 differs from each expected value, here and for the next three keys, so a key
    // that was never written fails the check.
    EXPECT_EQ(Settings().ReadInteger("Window", "top", 0), 30);
    EXPECT_EQ(Settings().ReadInteger("Window", "left", 0), 40);
    EXPECT_EQ(Settings().ReadInteger("Window", "width", 0), 700);
    EXPECT_EQ(Settings().ReadInteger("Window", "height", 0), 500);
    {
        const auto window = Start();
        EXPECT_EQ(window->geometry(), QRect(40, 30, 700, 500));
        ShowActive(*window);
        window->showMaximized();
        window->close();
    }
    EXPECT_EQ(Settings().ReadString("Window", "max", ""), "1");
    // Still the values of the first closing. Had the maximized window stored its own size, the 700
    // by 500 to restore to would be lost.
    EXPECT_EQ(Settings().ReadInteger("Window", "top", 0), 30);
    EXPECT_EQ(Settings().ReadInteger("Window", "width", 0), 700);
    {
        // Maximized again, keeping the geometry of the last normal closing for a restore.
        const auto window = Start();
        // Checked before the window is shown and again after it, since showing could change the
        // state.
        EXPECT_TRUE(window->isMaximized());
        ShowActive(*window);
        EXPECT_TRUE(window->isMaximized());
        // For a maximized window geometry() gives the maximized area; normalGeometry() is the one
        // it returns to when restored.
        EXPECT_EQ(window->normalGeometry(), QRect(40, 30, 700, 500));
    }
}

TEST_F(MainWindowTest, BarTogglesAreStoredAtOnceAndAppliedAtTheNextStart) {
    TipsOff();
    {
        const auto window = Start();
        ShowActive(*window);
        // trigger() acts like a click on the menu item: it flips the check mark and runs the
        // connected handler.
        window->ToolBar->trigger();
        EXPECT_FALSE(window->ToolBar->isChecked());
        EXPECT_FALSE(window->MenuControlBar->isVisible());
        // Read while the window is still open, so the value cannot come from closing. "WINDOW" and
        // the "Window" of the geometry test are one section, as letter case does not count.
        EXPECT_EQ(Settings().ReadString("WINDOW", "ToolsBar", ""), "0");
        window->StatusBar->trigger();
        EXPECT_FALSE(window->FormMainmxStatusBar->isVisible());
        EXPECT_EQ(Settings().ReadString("WINDOW", "StatusBar", ""), "0");
    }
    {
        const auto window = Start();
        ShowActive(*window);
        EXPECT_FALSE(window->ToolBar->isChecked());
        EXPECT_FALSE(window->MenuControlBar->isVisible());
        EXPECT_FALSE(window->StatusBar->isChecked());
        EXPECT_FALSE(window->FormMainmxStatusBar->isVisible());
        window->ToolBar->trigger();
        EXPECT_TRUE(window->MenuControlBar->isVisible());
        EXPECT_EQ(Settings().ReadString("WINDOW", "ToolsBar", ""), "1");
    }
    // Section and key names match in any letter case, as when written by hand.
    Write("qlx.ini", "[window]\r\ntoolsBAR=0\r\n");
    // Bars are on by default, so an unchecked item shows that the oddly written key was found.
    EXPECT_FALSE(Start()->ToolBar->isChecked());
}

TEST_F(MainWindowTest, TipsTurnedOffAtStartAndOnAgainThroughShowTips) {
    // The blank line must not count as a tip, and the blanks before the second must be trimmed:
    // the checks accept only "First tip" and "Second tip".
    Write("english.tip", "First tip\r\n\r\n   Second tip\r\n");
    {
        const auto window = Start();
        QString shown;
        WithModals([&] { ShowActive(*window); },
                   [&](QWidget*) {
                       TTipDialog* tips = window->mxTipDialogMain;
                       // Copied out for the check after the dialog has closed. Either tip may come
                       // first, so both are accepted there.
                       shown = tips->TipText->text();
                       EXPECT_TRUE(tips->ShowTipsCheck->isChecked());
                       EXPECT_TRUE(tips->NextButton->isEnabled());
                       tips->ShowTipsCheck->setChecked(false);
                       tips->CloseButton->click();
                   });
        EXPECT_TRUE(shown == "First tip" || shown == "Second tip") << shown.toStdString();
        // The dialog object outlives its closing, but its list of tips is emptied.
        EXPECT_TRUE(window->mxTipDialogMain->Tips().isEmpty());
        EXPECT_EQ(Settings().ReadString("STARTUP", "Tips", ""), "0");
    }
    {
        const auto window = Start();
        int tipDialogs = 0;
        // The handler closes whatever comes up, so an unwanted dialog shows as a wrong count and
        // does not leave the test hanging.
        WithModals([&] { ShowActive(*window); },
                   [&](QWidget* modal) {
                       ++tipDialogs;
                       modal->close();
                   });
        EXPECT_EQ(tipDialogs, 0);
        // Help > Show Tips still shows them and can turn them on again, which takes effect at
        // the next start only.
        WithModals([&] { window->ShowTips->trigger(); },
                   [&](QWidget*) {
                       ++tipDialogs;
                       EXPECT_FALSE(window->mxTipDialogMain->ShowTipsCheck->isChecked());
                       window->mxTipDialogMain->ShowTipsCheck->setChecked(true);
                       window->mxTipDialogMain->CloseButton->click();
                   });
        EXPECT_EQ(tipDialogs, 1);
        EXPECT_EQ(Settings().ReadString("STARTUP", "Tips", ""), "1");
        // Becoming active again offers no tips before the next start.
        QWidget other;
        // Takes the activation away from the main window, so that the next ShowActive is a real
        // change and would offer pending tips.
        ShowActive(other);
        WithModals([&] { ShowActive(*window); },
                   [&](QWidget* modal) {
                       ++tipDialogs;
                       modal->close();
                   });
        EXPECT_EQ(tipDialogs, 1);
    }
}

TEST_F(MainWindowTest, TipDialogTextsFollowTheNumberOfTips) {
    TipsOff();
    const auto window = Start();
    struct TCase {
        const char* File; // nullptr: no tips file
        bool NextEnabled;
        QStringList Possible;
    };
    const TCase cases[] = {
        {nullptr, false, {"Sorry, the list of tips is empty..."}},
        {"", false, {"Sorry, the list of tips is empty..."}},
        {"Only one\r\n", false, {"Only one"}},
        {"One\nTwo\n", true, {"One", "Two"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File ? c.File : "no file");
        // Removed before each case, so that the one without a file does not find an earlier one; a
        // file already missing is no error. One window serves all cases, so each showing has to
        // read the file anew.
        std::filesystem::remove(FolderFile("english.tip"));
        if (c.File)
            Write("english.tip", c.File);
        WithModals([&] { window->ShowTipsClick(); },
                   [&](QWidget*) {
                       TTipDialog* tips = window->mxTipDialogMain;
                       EXPECT_EQ(tips->windowTitle(), "Tip of the Day");
                       EXPECT_EQ(tips->NextButton->text(), "&Next");
                       EXPECT_EQ(tips->CloseButton->text(), "&Close");
                       EXPECT_EQ(tips->ShowTipsCheck->text(), "&Show tips at startup");
                       EXPECT_EQ(tips->NextButton->isEnabled(), c.NextEnabled);
                       EXPECT_TRUE(c.Possible.contains(tips->TipText->text()));
                       if (c.NextEnabled) {
                           // Five steps are more than the two tips there are, so Next must also
                           // cope with reaching the end of the list.
                           for (int i = 0; i < 5; ++i) {
                               tips->NextButton->click();
                               EXPECT_TRUE(c.Possible.contains(tips->TipText->text()));
                           }
                       }
                       tips->CloseButton->click();
                   });
    }
}

// F1 and the help button open the page of the log list, the main window's page.
TEST_F(MainWindowTest, HelpCommandsOpenTheHelpFileAndTheFaqPage) {
    TipsOff();
    const auto window = Start();
    std::vector<QUrl> opened;
    // The opener is shared by the process and this one refers to a local vector, so the previous
    // one is kept and put back before the vector goes.
    const TUrlOpener previous = SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    window->Context->trigger(); // no help file: nothing
    Write("help/index.htm", "ITSF");
    const std::string help = Write("help/loglist.htm", "ITSF");
    window->ToolButton5Help->click();
    window->FAQPages->trigger();
    SetUrlOpener(previous);
    // Two addresses in this order: the first command left nothing, and the button chose
    // loglist.htm although index.htm exists too.
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(help)),
                                         QUrl(FaqPageURL)}));
}

TEST_F(MainWindowTest, ExitClosesTheWindow) {
    TipsOff();
    const auto window = Start();
    ShowActive(*window);
    window->ExitProgram->trigger();
    EXPECT_FALSE(window->isVisible());
    // Exit takes the same way as closing the window, so the window settings are stored as well.
    EXPECT_EQ(Settings().ReadString("Window", "max", ""), "0");
}

// Part files of downloads that have not changed for a day were left by a killed program:
// they go at start-up, from the download folder of the settings. A younger one stays.
TEST_F(MainWindowTest, StaleDownloadPartFilesGoAtStartUp) {
    TipsOff();
    const std::filesystem::path downloads = FolderFile("logs-in");
    std::filesystem::create_directory(downloads);
    // Written before Start(), because the clean-up runs during the start and takes its folder from
    // this setting.
    Settings().WriteString(DownloadFolderSetting, downloads.string());
    const std::filesystem::path stale = downloads / ".quorvane-00112233445566ff.part";
    const std::filesystem::path young = downloads / ".quorvane-ffeeddccbbaa9988.part";
    // Write() is given names relative to the test folder, here "logs-in/" and the file name.
    for (const auto& path : {stale, young})
        Write(path.lexically_relative(Folder()).string(), "part");
    // Two days old, well past the limit of one day, while the other file keeps the time it was
    // just written. The file clock is used because last_write_time takes its time points, not
    // those of the system clock.
    std::filesystem::last_write_time(stale, std::filesystem::file_time_type::clock::now() -
                                                std::chrono::hours(48));
    const auto window = Start();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(young));
}

namespace {

// ShowModalForm creates the dialog itself and hands out no pointer, so this count is how the test
// learns whether the object is gone.
int LiveDialogs = 0;

class TCountedDialog : public QDialog {
  public:
    explicit TCountedDialog(QWidget* parent) : QDialog(parent) {
        ++LiveDialogs;
        // An EXPECT, since a failed ASSERT returns from its function and cannot be used in a
        // constructor.
        EXPECT_EQ(parent, FormMain);
    }
    ~TCountedDialog() override { --LiveDialogs; }
};

class TFailingDialog : public TCountedDialog {
  public:
    using TCountedDialog::TCountedDialog;
    // Fails in place of running the dialog, to take the path where an exception leaves
    // ShowModalForm. The inherited constructor and destructor still keep the count.
    int exec() override { throw std::runtime_error("failed inside"); }
};

} // namespace

TEST_F(MainWindowTest, ShowModalFormDeletesTheWindowWhenItHasClosed) {
    TipsOff();
    const auto window = Start();
    int shown = 0;
    WithModals([] { ShowModalForm<TCountedDialog>(); },
               [&](QWidget* modal) {
                   ++shown;
                   EXPECT_EQ(modal->parentWidget(), window.get());
                   EXPECT_EQ(LiveDialogs, 1);
                   modal->close();
               });
    EXPECT_EQ(shown, 1);
    // Zero as soon as the call has returned: the dialog is not left for its parent window to
    // delete later.
    EXPECT_EQ(LiveDialogs, 0);
    EXPECT_THROW(ShowModalForm<TFailingDialog>(), std::runtime_error);
    // The exception reached the caller, and the dialog was still deleted on the way out.
    EXPECT_EQ(LiveDialogs, 0);
}

// Every menu of the bar opens from the keyboard by its underlined letter.
TEST_F(MainWindowTest, EveryMenuOpensByItsLetter) {
    TipsOff();
    const auto window = Start();
    ShowActive(*window);
    for (const auto& [letter, menu] :
         {std::pair(Qt::Key_F, window->MenuFile), std::pair(Qt::Key_V, window->MenuView),
          std::pair(Qt::Key_O, window->Option), std::pair(Qt::Key_A, window->MenuAnalysis),
          std::pair(Qt::Key_T, window->MenuTools), std::pair(Qt::Key_H, window->MenuHelp)}) {
        SCOPED_TRACE(menu->objectName().toStdString());
        QTest::keyClick(window.get(), letter, Qt::AltModifier);
        // The menu may open only after further events, so the test waits for it, at most two
        // seconds and no longer than needed.
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        QTest::keyClick(menu, Qt::Key_Escape);
        // The first Escape closes the menu; this one makes the menu bar itself leave keyboard use,
        // so that the next letter starts from the same state.
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
    }
}
