// The main window's log list: admission with its message boxes, the toolbar pictures,
// removal, dropped files and log projects through the file dialogs.

#include "AppTestSupport.h"

#include "core/Helpers.h"
#include "desktop/widgets/Application.h"

#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const char NcsaLine[] = "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 2326\n";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// What the box of a project's refused files adds.
const QString ProjectNote =
    "\n\nThe project file still names them; saving the list leaves them out.";

// The rows of the list control, one "path|time range|size" text a row.
QStringList Rows(const TFormMain& window) {
    QStringList rows;
    for (int i = 0; i < window.MainListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = window.MainListView->topLevelItem(i);
        rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
    }
    return rows;
}

QStringList Paths(const TFormMain& window) {
    QStringList paths;
    for (const TLogRow& row : window.LogFiles().Rows())
        paths << Q(row.Path);
    return paths;
}

bool Shows(const QToolButton* button, const QIcon& picture) {
    return button->icon().pixmap(QSize(48, 50)).toImage() ==
           picture.pixmap(QSize(48, 50)).toImage();
}

// Drags the data onto the widget and drops it there, as a drag from the desktop does;
// whether the drop was taken.
bool DropOn(QWidget* target, const QMimeData& data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Answers the file dialog with the given names in its folder, or cancels it with none.
std::function<void(QWidget*)> Choose(const std::string& folder, const QStringList& names,
                                     QFileDialog** seen = nullptr) {
    return [=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        if (seen)
            *seen = dialog;
        if (names.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(Q(folder));
        QStringList quoted;
        for (const QString& name : names)
            quoted << (names.size() > 1 ? "\"" + name + "\"" : name);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(quoted.join(' '));
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog keeps its own accept protected
    };
}

} // namespace

class LogListWindowTest : public TWindowTest {
  protected:
    void SetUp() override {
        TWindowTest::SetUp();
        TipsOff();
        window_ = Start();
    }

    TFormMain& Window() { return *window_; }
    std::string Log(const std::string& name) { return Write(name, NcsaLine); }

  private:
    std::unique_ptr<TFormMain> window_;
};

TEST_F(LogListWindowTest, AddLogFileAdmitsOrSaysWhyNot) {
    const std::string log = Log("access.log");
    const std::string other = Write("notes.txt", "no marker here\n");
    // Another file on this file system, which keeps letter case.
    const std::string upper = Log("ACCESS.LOG");
    const std::string missing = FolderFile("missing.log");
    const std::string folder = FolderFile("folder.log");
    std::filesystem::create_directory(folder);
    const std::vector<TShownBox> boxes = CatchMessageBoxes([&] {
        Window().AddLogFile(log);
        Window().AddLogFile(other);
        Window().AddLogFile(upper);
        Window().AddLogFile(missing);
        Window().AddLogFile(folder);
        Window().AddLogFile(log);
    });
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].Text, Q("Unsupported file format : " + other));
    EXPECT_EQ(boxes[1].Text, Q("File not found: \"" + missing + "\""));
    EXPECT_EQ(boxes[2].Text, Q("Cannot open file \"" + folder + "\": Is a directory"));
    EXPECT_EQ(boxes[3].Text, Q(log + " is already in the list."));
    for (const TShownBox& box : boxes) {
        EXPECT_EQ(box.Title, "Quorvane");
        EXPECT_EQ(box.Icon, QMessageBox::Warning);
    }
    const QString size = Q(FormatByteSize(sizeof NcsaLine - 1));
    EXPECT_EQ(Rows(Window()),
              QStringList({Q(log) + "|Oct 10, 2000|" + size, Q(upper) + "|Oct 10, 2000|" + size}));
}

TEST_F(LogListWindowTest, PicturesFollowSelectionAndRowsAndRemovalKeepsOrder) {
    TFormMain& window = Window();
    QToolButton* remove = window.ToolButton2Del;
    QToolButton* start = window.ToolButton3Analysis;
    const auto& pictures = window.ImageListToolBars;
    for (const char* name : {"1.log", "2.log", "3.log"})
        window.AddLogFile(Log(name));
    // AddLogFile alone leaves the pictures; the commands bring them up to date.
    EXPECT_TRUE(Shows(start, pictures[StartInactiveImage]));
    window.UpdateToolButtons();
    EXPECT_TRUE(Shows(start, pictures[StartImage]));
    EXPECT_TRUE(Shows(remove, pictures[RemoveInactiveImage]));

    window.MainListView->topLevelItem(0)->setSelected(true);
    window.MainListView->topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(Shows(remove, pictures[RemoveImage]));
    window.RemoveSelectedLogFiles->trigger();
    EXPECT_EQ(Paths(window), QStringList{Q(FolderFile("2.log"))});
    EXPECT_EQ(Rows(window).size(), 1);
    EXPECT_TRUE(Rows(window)[0].startsWith(Q(FolderFile("2.log")) + "|"));
    EXPECT_TRUE(Shows(remove, pictures[RemoveInactiveImage]));

    // With nothing selected nothing goes; Remove All empties the list.
    remove->click();
    EXPECT_EQ(Paths(window).size(), 1);
    window.PopRemoveAllLogFIles->trigger();
    EXPECT_TRUE(Rows(window).isEmpty());
    EXPECT_TRUE(Paths(window).isEmpty());
    EXPECT_TRUE(Shows(start, pictures[StartInactiveImage]));
}

TEST_F(LogListWindowTest, DroppedFilesAreAdmittedAndUnsupportedOnesSkippedSilently) {
    std::filesystem::create_directories(FolderFile("sub.log"));
    // A path far longer than the 249 characters the drop once kept.
    const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
    std::filesystem::create_directories(FolderFile(deep));
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(Q(Log("one.log"))),
        QUrl::fromLocalFile(Q(Write("photo.png", "\x89PNG"))),
        QUrl::fromLocalFile(Q(FolderFile("sub.log"))),
        QUrl::fromLocalFile(Q(Log(deep + "/" + std::string(40, 'f') + ".log"))),
        QUrl("https://example.com/remote.log"),
    };
    QMimeData data;
    data.setUrls(urls);
    const std::vector<TShownBox> boxes =
        CatchMessageBoxes([&] { EXPECT_TRUE(DropOn(Window().MainListView->viewport(), data)); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Paths(Window()), QStringList({urls[0].toLocalFile(), urls[3].toLocalFile()}));
    EXPECT_GT(urls[3].toLocalFile().size(), 249);
    EXPECT_TRUE(Shows(Window().ToolButton3Analysis, Window().ImageListToolBars[StartImage]));

    // Dropping listed files again reports the duplicates.
    const std::vector<TShownBox> again =
        CatchMessageBoxes([&] { DropOn(Window().MainListView->viewport(), data); });
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].Text, urls[0].toLocalFile() + " is already in the list.");
}

TEST_F(LogListWindowTest, AddLogFilesTakesSeveralFilesFromTheOpenDialog) {
    Log("a.log");
    Log("b.txt");
    QFileDialog* dialog = nullptr;
    WithModals([&] { Window().AddLogFiles->trigger(); },
               Choose(Folder(), {"a.log", "b.txt"}, &dialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Open");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({"Log files (*.log *.log.* *.gz access_log* *_log)", "All Files (*)"}));
    EXPECT_EQ(Paths(Window()), QStringList({Q(FolderFile("a.log")), Q(FolderFile("b.txt"))}));
    EXPECT_TRUE(Shows(Window().ToolButton3Analysis, Window().ImageListToolBars[StartImage]));

    // Cancelling adds nothing and still brings the pictures up to date.
    Window().MainListView->selectAll();
    WithModals([&] { Window().ToolButton1Add->click(); }, Choose(Folder(), {}));
    EXPECT_EQ(Paths(Window()).size(), 2);
}

TEST_F(LogListWindowTest, ProjectsAreSavedOpenedAndClosedThroughTheDialogs) {
    TFormMain& window = Window();
    const std::string first = Log("first.log");
    const std::string second = Log("second.log");
    window.AddLogFile(first);
    window.AddLogFile(second);

    // Saved under a name without extension: ".qlx" is added, the caption shows the version.
    QFileDialog* dialog = nullptr;
    WithModals([&] { window.SaveProject->trigger(); }, Choose(Folder(), {"weekly"}, &dialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Save");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Quorvane Project (*.qlx)"});
    const std::string project = FolderFile("weekly.qlx");
    EXPECT_EQ(ReadWholeFile(project), first + "\r\n" + second + "\r\n");
    EXPECT_EQ(ProjectInfo.ProjectName, "weekly");
    EXPECT_EQ(window.windowTitle(), Q("Quorvane" + GetVersionText(0) + " - weekly"));

    window.CloseProject->trigger();
    EXPECT_TRUE(Paths(window).isEmpty());
    EXPECT_EQ(ProjectInfo.ProjectName, "");
    EXPECT_EQ(window.windowTitle(), "Quorvane");

    // Opened again: named by its full path without ".qlx"; a line naming a deleted file is
    // reported, the other files are listed, and the list is marked as no longer its file.
    std::filesystem::remove(second);
    Write("weekly.qlx", "\t" + first + "\n\r\n" + second + "\r\n  " + Log("third.log"));
    const std::vector<TShownBox> boxes = CatchMessageBoxes([&] { window.ReadLogProject(project); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, Q("File not found: \"" + second + "\"") + ProjectNote);
    EXPECT_EQ(Paths(window), QStringList({Q(first), Q(FolderFile("third.log"))}));
    const std::string named = project.substr(0, project.size() - 4);
    EXPECT_EQ(ProjectInfo.ProjectName, named);
    EXPECT_EQ(window.windowTitle(), Q("*Quorvane - " + named));

    // Saving a current project rewrites its file without a dialog; Remove All keeps it current.
    window.RemoveAllLogFiles->trigger();
    EXPECT_EQ(window.windowTitle(), Q("*Quorvane - " + named));
    int dialogs = 0;
    WithModals([&] { window.SaveAsLogProject1->trigger(); },
               [&](QWidget* modal) {
                   ++dialogs;
                   modal->close();
               });
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(ReadWholeFile(project), "");
    EXPECT_EQ(window.windowTitle(), Q("Quorvane - " + named));

    // Through the open dialog.
    Write("other.qlx", first + "\r\n");
    WithModals([&] { window.OpenProject->trigger(); }, Choose(Folder(), {"other.qlx"}, &dialog));
    EXPECT_EQ(dialog->windowTitle(), "Open");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(Paths(window), QStringList{Q(first)});
    EXPECT_EQ(window.windowTitle(), Q("Quorvane - " + FolderFile("other")));
}

// A path typed into the Add Log Files dialog key by key, its completion list shown, then
// Enter: once the dialog has closed nothing of it is on the screen and the main window has
// the keyboard.
TEST_F(LogListWindowTest, AfterATypedPathAndEnterTheMainWindowHasTheKeyboard) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "At the sanitizers' speed the offscreen file dialog's completion runs "
                    "into the keys typed; the plain build runs this test.";
#endif
    TFormMain& window = Window();
    const std::string log = Log("access.log");
    ShowActive(window);
    bool typed = false;
    int polls = 0;
    int presses = 0;
    WithModals([&] { window.AddLogFiles->trigger(); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   if (dialog == nullptr) {
                       ADD_FAILURE()
                           << "an unexpected window: " << modal->windowTitle().toStdString();
                       modal->close();
                       return;
                   }
                   auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                   if (typed) {
                       // On a slow build the list may still be taking the key when the
                       // first Enter comes: the user presses it once more. The dialog
                       // never stays open for good.
                       if (++polls % 200 != 0)
                           return;
                       if (++presses <= 3) {
                           QTest::keyClick(edit, Qt::Key_Return);
                       } else {
                           ADD_FAILURE() << "Enter does not close the dialog";
                           dialog->reject();
                       }
                       return;
                   }
                   typed = true;
                   // The dialog lists its folder as it opens, apart from the keys: on a busy
                   // machine that listing, still under way, would take the keys typed.
                   if (auto* model = dialog->findChild<QFileSystemModel*>()) {
                       const QModelIndex folder = model->index(dialog->directory().absolutePath());
                       // Typed all the same should the listing take longer.
                       static_cast<void>(
                           QTest::qWaitFor([&] { return !model->canFetchMore(folder); }, 5000));
                   }
                   QTest::qWait(50);
                   edit->setFocus();
                   QTest::keyClicks(edit, Q(Folder() + "/a"));
                   QWidget* popup = edit->completer()->popup();
                   EXPECT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 10000))
                       << "the completer's list did not show within 10 s";
                   QTest::keyClicks(edit, "ccess.log");
                   QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                   QTest::keyClick(edit, Qt::Key_Return);
               });
    EXPECT_TRUE(typed);
    EXPECT_EQ(Paths(window), QStringList{Q(log)});
    QCoreApplication::processEvents();
    for (const QWidget* shown : QApplication::topLevelWidgets())
        EXPECT_TRUE(!shown->isVisible() || shown == &window)
            << shown->metaObject()->className() << " " << shown->objectName().toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), &window);
}

TEST_F(LogListWindowTest, AProjectFileThatCannotBeReadOrWrittenChangesNothing) {
    TFormMain& window = Window();
    const std::string log = Log("kept.log");
    window.AddLogFile(log);

    // Read: a project file that vanished after it was chosen.
    const std::vector<TShownBox> read =
        CatchMessageBoxes([&] { window.ReadLogProject(FolderFile("gone.qlx")); });
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Title, "Quorvane");
    EXPECT_EQ(read[0].Icon, QMessageBox::Warning);
    EXPECT_TRUE(read[0].Text.contains(Q(FolderFile("gone.qlx")))) << read[0].Text.toStdString();
    EXPECT_EQ(Paths(window), QStringList{Q(log)});
    EXPECT_EQ(ProjectInfo.ProjectName, "");
    EXPECT_EQ(window.windowTitle(), "*Quorvane");

    // Write through the dialog: the name chosen gets ".qlx", and that is a folder.
    std::filesystem::create_directory(FolderFile("blocked.qlx"));
    std::vector<TShownBox> written;
    WithModals([&] { window.SaveProject->trigger(); },
               [&](QWidget* modal) {
                   if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                       written.push_back(
                           {box->windowTitle(), box->text(), box->icon(), box->textFormat()});
                       box->done(QMessageBox::Ok);
                   } else {
                       Choose(Folder(), {"blocked"})(modal);
                   }
               });
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].Text.contains(Q(FolderFile("blocked.qlx"))));
    EXPECT_EQ(ProjectInfo.ProjectName, "");
    EXPECT_EQ(window.windowTitle(), "*Quorvane");

    // Write of the current project, whose folder has become a file.
    std::filesystem::create_directory(FolderFile("projects"));
    Write("projects/p.qlx", log + "\r\n");
    CatchMessageBoxes([&] { window.ReadLogProject(FolderFile("projects/p.qlx")); });
    const QString caption = window.windowTitle();
    std::filesystem::remove_all(FolderFile("projects"));
    Write("projects", "a file now");
    const std::vector<TShownBox> rewritten =
        CatchMessageBoxes([&] { window.SaveProject->trigger(); });
    ASSERT_EQ(rewritten.size(), 1u);
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_EQ(ProjectInfo.ProjectName, FolderFile("projects/p"));
}

// A project file of many lines naming no log, some of them markup: one box, as plain text,
// listing the first few and how many more there were.
TEST_F(LogListWindowTest, AProjectOfManyBadLinesGivesOneBoxOfPlainText) {
    TipsOff();
    TFormMain window(Folder());
    const std::string good = Write("good.log", NcsaLine);
    std::string project = good + "\r\n";
    std::vector<std::string> bad;
    for (int i = 0; i < 1000; ++i) {
        bad.push_back(FolderFile("<h2>missing" + std::to_string(i) + "</h2><a href='x'>log</a>"));
        project += bad.back() + "\r\n";
    }
    const std::vector<TShownBox> boxes =
        CatchMessageBoxes([&] { window.ReadLogProject(Write("many.qlx", project)); });

    ASSERT_EQ(boxes.size(), 1u);
    QString expected;
    for (std::size_t i = 0; i < ListedRefusals; ++i)
        expected += Q("File not found: \"" + bad[i] + "\"") + "\n";
    expected += "... and 995 more files were not added." + ProjectNote;
    EXPECT_EQ(boxes[0].Text, expected);
    EXPECT_EQ(boxes[0].Format, Qt::PlainText);
    EXPECT_EQ(Paths(window), QStringList{Q(good)});
}

// Every warning box shows its text as it is: a server's reply with a link stays text.
TEST_F(LogListWindowTest, WarningBoxesShowMarkupAsPlainText) {
    const QString reply = "550 <a href='https://attacker.example/fix'>Click here</a>";
    const std::vector<TShownBox> boxes = CatchMessageBoxes([&] { ShowWarningBox(reply); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, reply);
    EXPECT_EQ(boxes[0].Format, Qt::PlainText);
}

namespace {

// Answers the question before a changed list is closed, and notes that it was asked.
std::function<void(QWidget*)> Answer(QMessageBox::StandardButton answer, int& asked,
                                     const std::function<void(QWidget*)>& others = {}) {
    return [answer, &asked, others](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && box->objectName() == "SaveChangesBox") {
            ++asked;
            EXPECT_EQ(box->windowTitle(), "Quorvane");
            EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::Save);
            QStringList answers;
            for (const QMessageBox::StandardButton button :
                 {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
                answers << box->button(button)->text();
            EXPECT_EQ(answers, QStringList({"&Save", "&Discard", "&Cancel"}));
            box->button(answer)->click();
        } else if (others) {
            others(modal);
        } else {
            ADD_FAILURE() << "an unexpected window: " << modal->windowTitle().toStdString();
            modal->close();
        }
    };
}

} // namespace

// Every way of closing a changed list asks first: Cancel keeps it, Discard lets it go, Save
// writes it through the save dialog and then lets it go. A list as its file holds it goes
// without a question.
TEST_F(LogListWindowTest, AChangedListAsksBeforeItIsClosed) {
    const std::string project = Write("kept.qlx", "");
    Settings().WriteString("Recent", "Project1", project);
    struct TCase {
        const char* Name;
        std::function<void(TFormMain&)> Close;
        bool Closes;  // the window, not only the list
        bool Empties; // the list, once discarded (the open dialog is cancelled)
    };
    const TCase cases[] = {
        {"Close Log Project", [](TFormMain& w) { w.CloseProject->trigger(); }, false, true},
        {"Exit", [](TFormMain& w) { w.ExitProgram->trigger(); }, true, false},
        {"the close box", [](TFormMain& w) { w.windowHandle()->close(); }, true, false},
        {"Open Log Project", [](TFormMain& w) { w.OpenProject->trigger(); }, false, false},
        {"a recent project", [](TFormMain& w) { w.RecentProjects->actions()[0]->trigger(); }, false,
         true},
    };
    const std::string log = Log("access.log");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ProjectInfo = {};
        TFormMain window(Folder());
        ShowActive(window);
        window.AddLogFile(log);
        EXPECT_TRUE(window.ListChanged());
        EXPECT_EQ(window.windowTitle(), "*Quorvane");
        int asked = 0;
        WithModals([&] { c.Close(window); }, Answer(QMessageBox::Cancel, asked));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(Paths(window), QStringList{Q(log)});

        // Discarded: the open dialog, where there is one, is cancelled.
        WithModals([&] { c.Close(window); },
                   Answer(QMessageBox::Discard, asked,
                          [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }));
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(window.isVisible(), !c.Closes);
        EXPECT_EQ(Paths(window).isEmpty(), c.Empties);
    }

    // Saved through the dialog, then closed; a list saved goes without a question.
    ProjectInfo = {};
    TFormMain window(Folder());
    window.AddLogFile(log);
    int asked = 0;
    WithModals([&] { window.CloseProject->trigger(); },
               Answer(QMessageBox::Save, asked, Choose(Folder(), {"saved"})));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadWholeFile(FolderFile("saved.qlx")), log + "\r\n");
    EXPECT_TRUE(Paths(window).isEmpty());
    window.ReadLogProject(FolderFile("saved.qlx"));
    EXPECT_FALSE(window.ListChanged());
    WithModals([&] { window.CloseProject->trigger(); }, Answer(QMessageBox::Cancel, asked));
    EXPECT_EQ(asked, 1);
    // Saving refused by a cancelled save dialog keeps the list.
    window.AddLogFile(log);
    WithModals([&] { window.CloseProject->trigger(); },
               Answer(QMessageBox::Save, asked, Choose(Folder(), {})));
    EXPECT_EQ(Paths(window), QStringList{Q(log)});
}

// Remove and Remove All are taken back with Ctrl+Z, the latest first, the rows in their
// places and selected, the title's mark as it was; a file added ends what can be taken back.
TEST_F(LogListWindowTest, RemovalsAreTakenBackLatestFirst) {
    TFormMain& window = Window();
    const std::string project =
        Write("three.qlx", Log("1.log") + "\n" + Log("2.log") + "\n" + Log("3.log") + "\n");
    window.ReadLogProject(project);
    const QStringList all = Rows(window);
    ShowActive(window);
    EXPECT_FALSE(window.UndoRemove->isEnabled());
    window.MainListView->topLevelItem(1)->setSelected(true);
    window.RemoveSelectedLogFiles->trigger();
    window.RemoveAllLogFiles->trigger();
    EXPECT_TRUE(Paths(window).isEmpty());
    EXPECT_TRUE(window.windowTitle().startsWith("*"));

    QTest::keyClick(window.MainListView, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows(window), QStringList({all[0], all[2]}));
    EXPECT_EQ(window.MainListView->selectedItems().size(), 2);
    EXPECT_TRUE(window.ListChanged());
    QTest::keyClick(window.MainListView, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Rows(window), all);
    EXPECT_EQ(window.MainListView->selectedItems(),
              QList<QTreeWidgetItem*>{window.MainListView->topLevelItem(1)});
    EXPECT_FALSE(window.ListChanged());
    EXPECT_FALSE(window.windowTitle().startsWith("*"));
    EXPECT_FALSE(window.UndoRemove->isEnabled());
    // The list's admission rule holds for the rows that came back.
    EXPECT_EQ(CatchMessageBoxes([&] { window.AddLogFile(FolderFile("2.log")); }).size(), 1u);

    window.RemoveAllLogFiles->trigger();
    window.AddLogFile(Log("4.log"));
    EXPECT_FALSE(window.UndoRemove->isEnabled());
    QTest::keyClick(window.MainListView, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Paths(window), QStringList{Q(FolderFile("4.log"))});
}

// The recent projects (the latest first, eight at most), each file dialog's folder and the
// list's column widths come back at the next start.
TEST_F(LogListWindowTest, RecentProjectsFoldersAndColumnWidthsAreKeptAcrossStarts) {
    std::filesystem::create_directories(FolderFile("logs"));
    std::filesystem::create_directories(FolderFile("projects"));
    const std::string log = Log("logs/access.log");
    {
        TFormMain& window = Window();
        // A path typed whole names the folder to keep, not the one shown.
        WithModals([&] { window.AddLogFiles->trigger(); }, Choose(Folder(), {Q(log)}));
        WithModals([&] { window.SaveProject->trigger(); },
                   Choose(FolderFile("projects"), {"first"}));
        for (int i = 2; i <= 9; ++i)
            window.ReadLogProject(Write("projects/p" + std::to_string(i) + ".qlx", log + "\n"));
        window.MainListView->setColumnWidth(1, 133);
        window.MainListView->setColumnWidth(2, 77);
        window.close();
    }
    TFormMain window(Folder());
    QStringList recent;
    for (const QAction* item : window.RecentProjects->actions())
        recent << item->text();
    ASSERT_EQ(recent.size(), 8);
    EXPECT_EQ(recent.first(), "&1 " + Q(FolderFile("projects/p9.qlx")));
    EXPECT_EQ(recent.last(), "&8 " + Q(FolderFile("projects/p2.qlx")));
    EXPECT_EQ(window.MainListView->columnWidth(1), 133);
    EXPECT_EQ(window.MainListView->columnWidth(2), 77);

    window.RecentProjects->actions()[2]->trigger();
    EXPECT_EQ(ProjectInfo.ProjectName, FolderFile("projects/p7"));
    EXPECT_EQ(window.RecentProjects->actions()[0]->text(),
              "&1 " + Q(FolderFile("projects/p7.qlx")));
    // A recent project that is gone is reported and leaves the menu.
    std::filesystem::remove(FolderFile("projects/p9.qlx"));
    EXPECT_EQ(CatchMessageBoxes([&] { window.RecentProjects->actions()[1]->trigger(); }).size(),
              1u);
    EXPECT_EQ(window.RecentProjects->actions().size(), 7);

    for (const auto& [command, folder] : {std::pair(window.AddLogFiles, FolderFile("logs")),
                                          std::pair(window.OpenProject, FolderFile("projects"))}) {
        QString shown;
        WithModals([&] { command->trigger(); },
                   [&](QWidget* modal) {
                       shown = static_cast<QFileDialog*>(modal)->directory().absolutePath();
                       static_cast<QDialog*>(modal)->reject();
                   });
        EXPECT_EQ(shown, Q(folder));
    }
}

// The path column takes the width the others leave; a long path loses the start of its
// folders, not its file name, and shows whole as the row's tip. The Time Range runs from the
// first entry's date to the last's.
TEST_F(LogListWindowTest, ThePathColumnStretchesAndTheTimeRangeSpansTheLog) {
    TFormMain& window = Window();
    const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e');
    std::filesystem::create_directories(FolderFile(deep));
    const std::string log =
        Write(deep + "/access.log", std::string(NcsaLine) +
                                        "10.0.0.1 - - [12/Oct/2000:08:00:00 -0700] \"GET / "
                                        "HTTP/1.0\" 200 5\n");
    window.AddLogFile(log);
    window.resize(500, 300);
    ShowActive(window);
    QTreeWidget* list = window.MainListView;
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2),
              list->viewport()->width());
    window.resize(800, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2),
              list->viewport()->width());
    EXPECT_EQ(list->textElideMode(), Qt::ElideLeft);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->toolTip(0), Q(log));
    EXPECT_EQ(row->text(1), "Oct 10, 2000 - Oct 12, 2000");
    EXPECT_LE(list->fontMetrics().horizontalAdvance(row->text(1)), list->columnWidth(1));
}
