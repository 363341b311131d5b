// The analysis command over real files and the real report templates: the Analysis and
// Options dialogs, the progress window of each file, the report window and the start page
// handed to the desktop.

#include "RecordedDesktop.h"

#include "core/DateTime.h"
#include "desktop/analysis/Unit_progress.h"
#include "desktop/app/StartCommand.h"
#include "desktop/app/Unit_Analysis.h"
#include "desktop/app/Unit_Option.h"
#include "desktop/report/Unit_BuildReport.h"
#include "desktop/widgets/ShowModalForm.h"
#include "support/CountryDatabaseFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// One NCSA common log line of `bytes` bytes for /page<second>.html at 13:55:<second>.
std::string CommonLine(int second, const std::string& bytes) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "10.0.0.%d - - [10/Oct/2000:13:55:%02d -0700] \"GET /page%d.html HTTP/1.0\" "
                  "200 %s\r\n",
                  second, second, second, bytes.c_str());
    return line;
}

std::string LogLines(int first, int count, int bytes) {
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += CommonLine(i, std::to_string(bytes));
    return text;
}

// "Total hits" as the summary page shows it.
QString SummaryHits(const fs::path& page) {
    static const QRegularExpression hits(
        QStringLiteral("Total hits</div>\\s*<div class=\"value\">([^<]*)</div>"));
    return hits.match(QString::fromStdString(ReadWholeFile(page))).captured(1);
}

// Posts a click, so that an error it raises reaches the program's error handler as a click
// of the user would, and not the test's watch.
void Click(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void CloseBox(QWidget* window) {
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

// The user of one command: each time a window comes to the top, the step for its kind gets
// the window and how often it has come to the top so far (1 the first time). Message boxes
// are confirmed and their texts kept; a window without a step is left alone (the progress
// and report windows close themselves), or fails the test if it is a dialog.
struct TUser {
    std::function<void(TAnalysisForm&, int)> Analysis = [](TAnalysisForm& form, int) {
        Click(form.ButtonAnalysis);
    };
    std::function<void(TFormOption&, int)> Option;
    std::function<void(TFormProgress&, int)> Progress;
    std::function<void(TFormBuild&, int)> Build;
    std::function<void(QFileDialog&, int)> Folder;

    QStringList Boxes;
    QStringList Windows; // every window's title each time it came to the top
    QMessageBox::StandardButton Answer = QMessageBox::Ok; // the button every box is left with

    void Run(const std::function<void()>& command) {
        QPointer<QWidget> top;
        WithModals(command, [&](QWidget* modal) {
            if (modal == top)
                return;
            top = modal;
            const int time = modal->property("timesOnTop").toInt() + 1;
            modal->setProperty("timesOnTop", time);
            Windows << modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                Boxes << box->text();
                QMetaObject::invokeMethod(
                    box, [box, answer = Answer] { box->done(answer); }, Qt::QueuedConnection);
            } else if (auto* form = qobject_cast<TAnalysisForm*>(modal)) {
                Analysis(*form, time);
            } else if (auto* option = qobject_cast<TFormOption*>(modal); option && Option) {
                Option(*option, time);
            } else if (auto* progress = qobject_cast<TFormProgress*>(modal)) {
                if (Progress)
                    Progress(*progress, time);
            } else if (auto* build = qobject_cast<TFormBuild*>(modal)) {
                if (Build)
                    Build(*build, time);
            } else if (auto* picker = qobject_cast<QFileDialog*>(modal); picker && Folder) {
                Folder(*picker, time);
            } else {
                ADD_FAILURE() << "an unexpected window: " << modal->windowTitle().toStdString();
                CloseBox(modal);
            }
        });
    }
};

// Calls `act` with each progress or report window right after it has been shown: its work
// has begun, and nothing the work posts to the window has been handled yet.
template <class TForm> class TWhenShown : public QObject {
  public:
    explicit TWhenShown(std::function<void(TForm&)> act) : act_(std::move(act)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent)
            if (auto* form = qobject_cast<TForm*>(watched))
                act_(*form);
        return false;
    }

  private:
    std::function<void(TForm&)> act_;
};

class AnalysisCommandTest : public TRecordedDesktopTest {
  protected:
    void SetUp() override {
        TRecordedDesktopTest::SetUp();
        OptionPage = 0;
        AnalysisInfo = {};
        const fs::path templates = fs::path(Folder()) / "template" / "english";
        fs::create_directories(templates);
        fs::copy(QUORVANE_TEMPLATES, templates);
        fs::create_directory(ReportFolder());
    }

    fs::path ReportFolder() const { return fs::path(Folder()) / "report"; }
    QUrl StartPage() const {
        return QUrl::fromLocalFile(QString::fromStdString((ReportFolder() / "index.htm").string()));
    }
};

} // namespace

// Through the main window: Analysis > Start over its log list.
TEST_F(AnalysisCommandTest, AnEmptyListOpensNoWindow) {
    const auto window = Start();
    TUser user;
    user.Run([&] { window->Start1Click(); });
    EXPECT_TRUE(user.Windows.isEmpty());
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_FALSE(fs::exists(ReportFolder() / "index.htm"));
}

TEST_F(AnalysisCommandTest, TwoFilesMakeOneReportOfTheirSums) {
    const std::string first = Write("first.log", LogLines(1, 3, 100));
    const std::string second = Write("second.log", "\n\n  " + LogLines(10, 4, 50));
    const auto window = Start();
    window->AddLogFile(first);
    window->AddLogFile(second);
    TUser user;
    QStringList progressLabels;
    user.Progress = [&](TFormProgress& form, int) { progressLabels << form.mxFlatLabel1->text(); };
    user.Run([&] { window->Start1Click(); });

    EXPECT_EQ(progressLabels, QStringList({"Analysis File first.log", "Analysis File second.log"}));
    EXPECT_EQ(user.Windows, QStringList({"Analysis", "Analysis Log File", "Analysis Log File",
                                         "Generating Report File"}));
    EXPECT_TRUE(user.Boxes.isEmpty());
    EXPECT_EQ(AnalysisInfo.TotalHits, 7);
    EXPECT_EQ(AnalysisInfo.TotalBytes, 500);
    EXPECT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "7");
    EXPECT_EQ(ReadWholeFile(ReportFolder() / "index.htm"),
              ReadWholeFile(fs::path(QUORVANE_TEMPLATES) / "r00.htm"));
    EXPECT_EQ(Opened, QList<QUrl>({StartPage()}));
    // "&Analysis" took the settings of the run from the settings file.
    EXPECT_TRUE(AnalysisInfo.DoAnalysis);
    EXPECT_TRUE(AnalysisInfo.WholeLog);
    EXPECT_EQ(AnalysisInfo.DomainName, DomainSetting.Default);
    EXPECT_EQ(AnalysisInfo.SessionMinutes, 30);
    EXPECT_EQ(AnalysisInfo.TimeZone, "0");
    EXPECT_EQ(AnalysisInfo.ReportDir, ReportFolder().string());
    EXPECT_EQ(Settings().ReadString("OPTION", "domain", ""), DomainSetting.Default);
}

// Cancel is pressed as soon as the second file's window has been shown: its reading has
// started then, and its end cannot have reached the window yet.
TEST_F(AnalysisCommandTest, CancelDuringTheSecondFileEndsTheRunAfterIt) {
    const std::string first = Write("first.log", LogLines(1, 2, 10));
    const std::string second = Write("second.log", LogLines(5, 3, 100));
    const std::string third = Write("third.log", LogLines(20, 5, 1));
    bool pressedWhileReading = false;
    {
        TWhenShown<TFormProgress> cancelSecond([&](TFormProgress& form) {
            if (!form.mxFlatLabel1->text().endsWith("second.log"))
                return;
            pressedWhileReading = !form.FirstActivation && !form.Done;
            form.mxFlatButton1->click();
        });
        TUser user;
        user.Run([&] { RunAnalysisCommand({first, second, third}); });
    }
    EXPECT_TRUE(pressedWhileReading);
    EXPECT_TRUE(AnalysisInfo.Cancelled);
    EXPECT_EQ(AnalysisInfo.TotalHits, 5); // the second file was read to its end
    EXPECT_EQ(AnalysisInfo.TotalBytes, 320);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_FALSE(fs::exists(ReportFolder() / "r01.htm"));

    // The next Start reads every file again, from cleared results.
    TUser again;
    again.Run([&] { RunAnalysisCommand({first, second, third}); });
    EXPECT_FALSE(AnalysisInfo.Cancelled);
    EXPECT_EQ(AnalysisInfo.TotalHits, 10);
    EXPECT_EQ(AnalysisInfo.TotalBytes, 325);
    EXPECT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "10");
    EXPECT_EQ(Opened, QList<QUrl>({StartPage()}));
}

// The closing of the Analysis dialog is its outcome: Cancel and the close box alike, even
// when an earlier showing had said "&Analysis".
TEST_F(AnalysisCommandTest, CancelAndTheCloseBoxOfTheAnalysisDialogAnalyseNothing) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        AnalysisInfo.DoAnalysis = true;
        TUser user;
        user.Analysis = [&](TAnalysisForm& form, int) {
            if (closeBox)
                CloseBox(&form);
            else
                Click(form.ButtonCancel);
        };
        user.Run([&] { RunAnalysisCommand({log}); });
        EXPECT_EQ(user.Windows, QStringList({"Analysis"}));
        EXPECT_FALSE(AnalysisInfo.DoAnalysis);
        EXPECT_FALSE(AnalysisInfo.ShowOptions);
        EXPECT_EQ(AnalysisInfo.TotalHits, 0);
        EXPECT_TRUE(Opened.isEmpty());
    }
}

// "&Option" leads to the Options dialog on the page last chosen from the Option menu; after
// it, the Analysis dialog starts afresh from the settings file.
TEST_F(AnalysisCommandTest, TheOptionsDetourComesBackToAFreshAnalysisDialog) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    Settings().WriteString("OPTION", "domain", "stored.example");
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        OptionPage = ok ? 2 : 0;
        int optionPage = -1;
        int analysisShown = 0;
        QString domainAfter;
        int rangeAfter = -1;
        bool pickersAfter = true;
        TUser user;
        user.Analysis = [&](TAnalysisForm& form, int) {
            if (++analysisShown == 1) {
                form.mxFlatEditDomainName->setText("typed.example");
                form.mxFlatComboBox->setCurrentIndex(1);
                Click(form.mxFlatButtonOption);
                return;
            }
            domainAfter = form.mxFlatEditDomainName->text();
            rangeAfter = form.mxFlatComboBox->currentIndex();
            pickersAfter = form.mxFlatDateTimePickerBegin->isEnabled() ||
                           form.mxFlatDateTimePicker2->isEnabled();
            Click(form.ButtonCancel);
        };
        user.Option = [&](TFormOption& form, int) {
            optionPage = form.OptionPageControl->currentIndex();
            Click(ok ? form.ButtonOK : form.ButtonCancel);
        };
        user.Run([&] { RunAnalysisCommand({log}); });

        EXPECT_EQ(user.Windows, QStringList({"Analysis", "Option", "Analysis"}));
        EXPECT_EQ(optionPage, OptionPage);
        EXPECT_EQ(domainAfter, "stored.example");
        EXPECT_EQ(rangeAfter, 1); // the range is kept
        EXPECT_TRUE(pickersAfter);
        EXPECT_FALSE(AnalysisInfo.ShowOptions);
        EXPECT_FALSE(AnalysisInfo.DoAnalysis);
        EXPECT_EQ(Settings().ReadString("OPTION", "domain", ""), "stored.example");
        EXPECT_EQ(Settings().ReadString("Option", "Save", "none"),
                  ok ? FolderFile("report") : "none");
    }
}

TEST_F(AnalysisCommandTest, ASpecifiedRangeIsRecordedAsChosen) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    TUser user;
    user.Analysis = [](TAnalysisForm& form, int) {
        EXPECT_EQ(form.PageControl1->currentIndex(), 0);
        // No log listed: the range is today's.
        EXPECT_EQ(form.mxFlatDateTimePickerBegin->date(), QDate::currentDate());
        EXPECT_EQ(form.mxFlatDateTimePicker1->time(), QTime(0, 0, 0));
        EXPECT_EQ(form.mxFlatDateTimePickerEnd->date(), QDate::currentDate());
        EXPECT_EQ(form.mxFlatDateTimePicker2->time(), QTime(23, 59, 59));
        form.mxFlatComboBox->setCurrentIndex(1);
        EXPECT_TRUE(form.mxFlatDateTimePickerBegin->isEnabled());
        EXPECT_TRUE(form.mxFlatDateTimePicker2->isEnabled());
        form.mxFlatDateTimePickerBegin->setDate(QDate(2000, 10, 10));
        form.mxFlatDateTimePicker1->setTime(QTime(13, 55, 2));
        form.mxFlatDateTimePickerEnd->setDate(QDate(2002, 9, 28));
        Click(form.ButtonAnalysis);
    };
    user.Run([&] { RunAnalysisCommand({log}); });
    // The tests run in the C locale, whose formats are ISO 8601.
    EXPECT_FALSE(AnalysisInfo.WholeLog);
    EXPECT_EQ(AnalysisInfo.BeginDate, "2000-10-10");
    EXPECT_EQ(AnalysisInfo.BeginTime, "13:55:02");
    EXPECT_EQ(AnalysisInfo.EndDate, "2002-09-28");
    EXPECT_EQ(AnalysisInfo.EndTime, "23:59:59");
    ASSERT_TRUE(AnalysisInfo.Range);
    EXPECT_EQ(AnalysisInfo.Range->From, EncodeSeconds({2000, 10, 10, 13, 55, 2}));
    EXPECT_EQ(AnalysisInfo.Range->To, EncodeSeconds({2002, 9, 28, 23, 59, 59}));
    // The lines at 13:55:01 and 13:55:02: the range takes the second.
    EXPECT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "1");
    EXPECT_EQ(Opened, QList<QUrl>({StartPage()}));
}

// The range starts at the first and the last date of the listed logs, a date is typed as
// it is written, "&Option" keeps the range, and the run counts within it.
TEST_F(AnalysisCommandTest, TheRangeStartsAtTheListedLogsDatesAndKeepsWhatIsTyped) {
    const std::string early = Write("early.log", LogLines(1, 2, 10)); // 10 October 2000
    const std::string late =
        Write("late.log", "10.0.0.1 - - [18/May/2015:08:00:00 +0000] \"GET / HTTP/1.0\" 200 5\n"
                          "10.0.0.2 - - [20/May/2015:23:30:00 +0000] \"GET / HTTP/1.0\" 200 7\n");
    ProgramRun().Files().Clear();
    for (const std::string& log : {early, late})
        ASSERT_EQ(ProgramRun().Admit(log), TAdmission::Added);
    TUser user;
    int shown = 0;
    user.Analysis = [&shown](TAnalysisForm& form, int) {
        if (++shown == 1) {
            EXPECT_EQ(form.focusWidget(), form.mxFlatEditDomainName);
            EXPECT_EQ(form.mxFlatDateTimePickerBegin->date(), QDate(2000, 10, 10));
            EXPECT_EQ(form.mxFlatDateTimePickerEnd->date(), QDate(2015, 5, 20));
            form.mxFlatComboBox->setCurrentIndex(1);
            form.mxFlatDateTimePickerBegin->setFocus();
            form.mxFlatDateTimePickerBegin->selectAll();
            QTest::keyClicks(form.mxFlatDateTimePickerBegin, "2015-05-19");
            EXPECT_EQ(form.mxFlatDateTimePickerBegin->date(), QDate(2015, 5, 19));
            Click(form.mxFlatButtonOption);
            return;
        }
        EXPECT_EQ(form.mxFlatComboBox->currentIndex(), 1);
        EXPECT_TRUE(form.mxFlatDateTimePickerBegin->isEnabled());
        EXPECT_EQ(form.mxFlatDateTimePickerBegin->date(), QDate(2015, 5, 19));
        EXPECT_EQ(form.mxFlatDateTimePickerEnd->date(), QDate(2015, 5, 20));
        Click(form.ButtonAnalysis);
    };
    user.Option = [](TFormOption& form, int) { Click(form.ButtonCancel); };
    user.Run([&] { RunAnalysisCommand({early, late}); });
    ProgramRun().Files().Clear();
    EXPECT_EQ(user.Windows.mid(0, 3), QStringList({"Analysis", "Option", "Analysis"}));
    EXPECT_EQ(AnalysisInfo.BeginDate, "2015-05-19");
    EXPECT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "1");
}

// A range that holds no line of the logs: the user is told, and the report in the folder
// stays as it was.
TEST_F(AnalysisCommandTest, ARangeThatHoldsNoLineLeavesTheReportAsItWas) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    TUser whole;
    whole.Run([&] { RunAnalysisCommand({log}); });
    ASSERT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "2");
    Opened.clear();
    TUser user;
    user.Analysis = [](TAnalysisForm& form, int) {
        form.mxFlatComboBox->setCurrentIndex(1);
        form.mxFlatDateTimePickerBegin->setDate(QDate(1999, 1, 1));
        form.mxFlatDateTimePickerEnd->setDate(QDate(1999, 1, 2));
        Click(form.ButtonAnalysis);
    };
    user.Run([&] { RunAnalysisCommand({log}); });
    EXPECT_EQ(user.Boxes, QStringList({"No line of the logs lies between 1999-01-01 00:00:00 and "
                                       "1999-01-02 23:59:59; the report was not written."}));
    EXPECT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "2");
    EXPECT_TRUE(Opened.isEmpty());
}

// HTML is the format offered; with CSV chosen, the report window builds the CSV files to
// its end, and their folder opens.
TEST_F(AnalysisCommandTest, TheCsvFormatWritesCsvFilesAndOpensTheirFolder) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    TUser user;
    user.Analysis = [](TAnalysisForm& form, int) {
        EXPECT_EQ(form.mxFlatComboBoxReportFormat->currentIndex(), 0);
        form.mxFlatComboBoxReportFormat->setCurrentIndex(1);
        Click(form.ButtonAnalysis);
    };
    QList<int> shown;
    user.Build = [&](TFormBuild& form, int) {
        QObject::connect(form.ProgressBar, &QProgressBar::valueChanged,
                         [&](int value) { shown << value; });
    };
    user.Run([&] { RunAnalysisCommand({log}); });
    EXPECT_EQ(AnalysisInfo.ReportFormat, TReportFormat::Csv);
    const fs::path summary = ReportFolder() / "summary.csv";
    EXPECT_NE(ReadWholeFile(summary).find("\r\nTOTAL_HITS,2,2\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(ReportFolder() / "index.htm"));
    EXPECT_EQ(Opened,
              QList<QUrl>({QUrl::fromLocalFile(QString::fromStdString(ReportFolder().string()))}));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), 100);
}

// A report of one format into a folder that holds one of the other: the user is asked
// first, before any file is read; No writes nothing, Yes writes the files beside the others.
TEST_F(AnalysisCommandTest, AReportBesideOneOfTheOtherFormatIsAskedFor) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    const QString folder = QString::fromStdString(ReportFolder().string());
    for (const TReportFormat format : {TReportFormat::Csv, TReportFormat::Html}) {
        fs::remove_all(ReportFolder());
        fs::create_directory(ReportFolder());
        const bool csv = format == TReportFormat::Csv;
        Write(csv ? "report/index.htm" : "report/summary.csv", "older");
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(csv ? "CSV" : "HTML") + (yes ? ", Yes" : ", No"));
            Opened.clear();
            TUser user;
            user.Answer = yes ? QMessageBox::Yes : QMessageBox::No;
            user.Analysis = [csv](TAnalysisForm& form, int) {
                form.mxFlatComboBoxReportFormat->setCurrentIndex(csv ? 1 : 0);
                Click(form.ButtonAnalysis);
            };
            user.Run([&] { RunAnalysisCommand({log}); });
            EXPECT_EQ(user.Boxes, QStringList({csv ? "The folder " + folder +
                                                         " holds an HTML report. Write the CSV "
                                                         "files beside it?"
                                                   : "The folder " + folder +
                                                         " holds a CSV report. Write the HTML "
                                                         "report beside it?"}));
            // The box comes before any reading; after Yes, the file's window and the report's.
            EXPECT_EQ(user.Windows.mid(0, 2), QStringList({"Analysis", "Quorvane"}));
            EXPECT_EQ(user.Windows.size(), yes ? 4 : 2);
            EXPECT_EQ(fs::exists(ReportFolder() / (csv ? "summary.csv" : "r01.htm")), yes);
            EXPECT_EQ(Opened.size(), yes ? 1 : 0);
        }
    }
}

TEST_F(AnalysisCommandTest, TheOptionsDialogStartsFromTheSettingsFile) {
    struct TCase {
        int Page;
        const char* Sessions; // nullptr: not in the file
        const char* TimeZone; // nullptr: not in the file
        const char* Save;     // relative to the program folder; nullptr: not in the file
        int ShownMinutes;
        int ShownHours;
        const char* ShownSave;
    };
    const TCase cases[] = {
        {0, nullptr, nullptr, nullptr, 30, 0, "report"},
        {1, "90", "-5", "report", 90, -5, "report"},
        {2, "-5", "abc", "gone", 30, 0, "report"},
        {2, "12x", "7", "template", 30, 7, "template"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        fs::remove(FolderFile("qlx.ini"));
        if (c.Sessions)
            Settings().WriteString("Option", "Sessions", c.Sessions);
        if (c.TimeZone)
            Settings().WriteString("Option", "TimeZone", c.TimeZone);
        if (c.Save)
            Settings().WriteString("Option", "Save", FolderFile(c.Save));
        OptionPage = c.Page;
        TFormOption form;
        EXPECT_EQ(form.windowTitle(), "Option");
        EXPECT_EQ(form.OptionPageControl->currentIndex(), c.Page);
        EXPECT_EQ(form.EditVSessions->value(), c.ShownMinutes);
        EXPECT_EQ(form.mxFlatSpinEdit1->value(), c.ShownHours);
        EXPECT_EQ(form.mxFlatEditSave->text().toStdString(), FolderFile(c.ShownSave));
    }
}

// A report folder that is empty, missing or left empty by a cancelled folder picker: "&OK"
// warns, saves nothing and keeps the dialog open.
TEST_F(AnalysisCommandTest, OkWithoutAnExistingReportFolderWarns) {
    for (const char* folder : std::initializer_list<const char*>{"", "missing", nullptr}) {
        SCOPED_TRACE(folder ? folder : "picker cancelled");
        TUser user;
        QString boxAfterWarning;
        user.Option = [&](TFormOption& form, int time) {
            if (time == 1 && folder) {
                form.mxFlatEditSave->setText(*folder ? QString::fromStdString(FolderFile(folder))
                                                     : QString());
                Click(form.ButtonOK);
            } else if (time == 1) {
                Click(form.mxFlatButton1);
            } else if (time == 2 && !folder) {
                Click(form.ButtonOK);
            } else {
                boxAfterWarning = form.mxFlatEditSave->text();
                Click(form.ButtonCancel);
            }
        };
        user.Folder = [](QFileDialog& picker, int) {
            QMetaObject::invokeMethod(&picker, &QDialog::reject, Qt::QueuedConnection);
        };
        user.Run([] { ShowModalForm<TFormOption>(); });
        EXPECT_EQ(user.Boxes, QStringList({"Save report path error."}));
        EXPECT_EQ(boxAfterWarning,
                  folder ? QString::fromStdString(*folder ? FolderFile(folder) : "") : QString());
        EXPECT_FALSE(fs::exists(FolderFile("qlx.ini")));
        EXPECT_TRUE(AnalysisInfo.ReportDir.empty());
    }
}

TEST_F(AnalysisCommandTest, OptionsOkStoresTheSettingsAndTheRunsValues) {
    fs::create_directory(FolderFile("elsewhere"));
    TUser user;
    user.Option = [&](TFormOption& form, int) {
        form.EditVSessions->setValue(45);
        form.mxFlatSpinEdit1->setValue(-3);
        form.mxFlatEditSave->setText(QString::fromStdString(FolderFile("elsewhere")));
        Click(form.ButtonOK);
    };
    user.Run([] { ShowModalForm<TFormOption>(); });
    EXPECT_EQ(Settings().ReadString("Option", "Sessions", ""), "45");
    EXPECT_EQ(Settings().ReadString("Option", "TimeZone", ""), "-3");
    EXPECT_EQ(Settings().ReadString("Option", "Save", ""), FolderFile("elsewhere"));
    EXPECT_EQ(AnalysisInfo.SessionMinutes, 45);
    EXPECT_EQ(AnalysisInfo.TimeZone, "-3");
    EXPECT_EQ(AnalysisInfo.ReportDir, FolderFile("elsewhere"));
}

// The log format is a name or a format string of the server; one that does not compile is
// told, and the dialog stays open with nothing stored.
TEST_F(AnalysisCommandTest, OptionsTakeTheLogFormatThatCompiles) {
    TUser user;
    user.Option = [&](TFormOption& form, int time) {
        form.ComboLogFormat->setCurrentText(time == 1 ? "%h %Z %t" : "%h %l %u %t \"%r\" %>s %b");
        Click(form.ButtonOK);
    };
    user.Run([] { ShowModalForm<TFormOption>(); });
    EXPECT_EQ(user.Boxes, QStringList({"Log format: cannot read '%Z' of the log format"}));
    EXPECT_EQ(Settings().ReadString("Option", "LogFormat", ""), "%h %l %u %t \"%r\" %>s %b");
    EXPECT_EQ(ProgramRun().LogFormat.Tag, "%h %l %u %t \"%r\" %>s %b");
    ProgramRun().LogFormat = {};
}

// The filters and the country database: the stored ones are shown, one host a line; a host
// that cannot be read, a list longer than the settings file keeps, or a file that does not open
// as a country database, is told, and the dialog stays open with nothing stored; empty stands
// for the shipped database.
TEST_F(AnalysisCommandTest, OptionsTakeTheFiltersAndACountryDatabaseThatOpens) {
    Settings().WriteString("Option", "ExcludeHosts", "10.0.0.0/8, *.example.com");
    Settings().WriteString("Option", "IgnoreRobots", "1");
    const std::string notADatabase = Write("not.mmdb", "no database");
    const std::string database =
        Write("tiny.mmdb", CountryDatabaseBytes({{"192.0.2.0", 24, "FR", ""}}));
    TUser user;
    user.Option = [&](TFormOption& form, int time) {
        if (time == 1) {
            EXPECT_EQ(form.MemoExcludeHosts->toPlainText(), "10.0.0.0/8\n*.example.com");
            EXPECT_TRUE(form.CheckIgnoreRobots->isChecked());
            EXPECT_FALSE(form.CheckAnonymize->isChecked());
            EXPECT_TRUE(form.EditGeoIPDatabase->text().isEmpty());
            form.MemoExcludeHosts->setPlainText("192.0.2.0/24\n10.0.0.0/33 ok.example");
        } else if (time == 2) {
            form.MemoExcludeHosts->setPlainText(QString("a.example\n").repeated(300));
        } else if (time == 3) {
            form.MemoExcludeHosts->setPlainText("192.0.2.0/24\nok.example,  2001:db8::/32\n");
            form.EditGeoIPDatabase->setText(QString::fromStdString(notADatabase));
        } else {
            form.EditGeoIPDatabase->setText(QString::fromStdString(database));
            form.CheckIgnoreRobots->setChecked(false);
            form.CheckAnonymize->setChecked(true);
        }
        Click(form.ButtonOK);
    };
    user.Run([] { ShowModalForm<TFormOption>(); });
    ASSERT_EQ(user.Boxes.size(), 3);
    EXPECT_EQ(user.Boxes[0], "Excluded hosts: cannot read '10.0.0.0/33'");
    EXPECT_EQ(user.Boxes[1], "Excluded hosts: the list is longer than 2047 characters");
    EXPECT_TRUE(user.Boxes[2].startsWith(
        QString::fromStdString("The country database \"" + notADatabase + "\" cannot be read: ")))
        << user.Boxes[2].toStdString();
    EXPECT_EQ(Settings().ReadString("Option", "ExcludeHosts", ""),
              "192.0.2.0/24 ok.example 2001:db8::/32");
    EXPECT_EQ(Settings().ReadString("Option", "IgnoreRobots", ""), "0");
    EXPECT_EQ(Settings().ReadString("Option", "Anonymize", ""), "1");
    EXPECT_EQ(Settings().ReadString("Option", "GeoIPDatabase", ""), database);
    EXPECT_EQ(AnalysisInfo.Filters,
              (TLineFilters{{"192.0.2.0/24", "ok.example", "2001:db8::/32"}, false, true}));
    AnalysisInfo.Filters = {};
}

// The numbers are typed where they are checked: the spin boxes take whole numbers within
// their ranges alone (a digit past the range is refused), and "&Cancel" saves nothing.
TEST_F(AnalysisCommandTest, TheOptionsDialogTakesOnlyNumbersItCanUse) {
    TUser user;
    user.Option = [&](TFormOption& form, int) {
        struct TTyped {
            QSpinBox* Box;
            const char* Text;
            int Value;
        };
        for (const TTyped& typed :
             {TTyped{form.EditVSessions, "abc", 30}, TTyped{form.EditVSessions, "-5", 5},
              TTyped{form.EditVSessions, "2000", 200}, TTyped{form.EditVSessions, "1440", 1440},
              TTyped{form.mxFlatSpinEdit1, "-9", 0}, TTyped{form.mxFlatSpinEdit1, "-3", -3}}) {
            typed.Box->selectAll();
            QTest::keyClicks(typed.Box, typed.Text);
            typed.Box->interpretText();
            EXPECT_EQ(typed.Box->value(), typed.Value) << typed.Text;
        }
        Click(form.ButtonCancel);
    };
    user.Run([] { ShowModalForm<TFormOption>(); });
    EXPECT_FALSE(fs::exists(FolderFile("qlx.ini")));
    EXPECT_EQ(AnalysisInfo.SessionMinutes, 0);
}

// A stored number that cannot be read, or lies past what a run can use, counts as its
// default, and a log format that cannot be compiled as auto: the Analysis dialog says which
// key of which file, and the run goes on.
TEST_F(AnalysisCommandTest, AnUnreadableSettingCountsAsItsDefaultAndIsNamed) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    Settings().WriteString("Option", "Sessions", "abc");
    Settings().WriteString("Option", "LogFormat", "%h %Z %t");
    Settings().WriteString("Option", "TimeZone", "-30");
    Settings().WriteString("Option", "ExcludeHosts", "10.0.0.0/8 10.0.0.0/33");
    TUser user;
    // The dialog comes to the top again under each box; "&Analysis" is clicked once.
    user.Analysis = [](TAnalysisForm& form, int time) {
        if (time == 1)
            Click(form.ButtonAnalysis);
    };
    user.Run([&] { RunAnalysisCommand({log}); });
    const QString file = QString::fromStdString(FolderFile("qlx.ini"));
    EXPECT_EQ(user.Boxes,
              QStringList({"The setting \"Sessions\" in section [Option] of " + file +
                               " holds \"abc\", which is not a whole number from 1 to 1440; "
                               "the default 30 is taken.",
                           "The setting \"LogFormat\" in section [Option] of " + file +
                               " holds \"%h %Z %t\", which cannot be read as a log format: "
                               "cannot read '%Z' of the log format; auto is taken.",
                           "The setting \"ExcludeHosts\" in section [Option] of " + file +
                               " holds \"10.0.0.0/8 10.0.0.0/33\", whose item '10.0.0.0/33' "
                               "names no host: it is passed over.",
                           "The setting \"TimeZone\" in section [Option] of " + file +
                               " holds \"-30\", which is not a whole number from -24 to 24; "
                               "the default 0 is taken."}));
    EXPECT_EQ(AnalysisInfo.SessionMinutes, 30);
    EXPECT_EQ(AnalysisInfo.TimeZone, "0");
    EXPECT_TRUE(ProgramRun().LogFormat.empty());
    EXPECT_EQ(AnalysisInfo.Filters.ExcludedHosts, std::vector<std::string>{"10.0.0.0/8"});
    EXPECT_EQ(Opened, QList<QUrl>({StartPage()}));
    EXPECT_EQ(Settings().ReadString("Option", "Sessions", ""), "abc");
}

// A compressed file cut short: the message, the window left open; its close box goes on
// with the next file, its Cancel ends the run.
TEST_F(AnalysisCommandTest, AFileThatStopsLeavesItsWindowOpen) {
    const std::string compressed = Gzip(LogLines(1, 5, 100));
    const std::string bad = Write("bad.log.gz", compressed.substr(0, compressed.size() - 4));
    const std::string good = Write("good.log", LogLines(10, 2, 5));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "close box");
        Opened.clear();
        TUser user;
        bool openAfterBox = false;
        // The box may come up before the window was seen on top: act once it has.
        user.Progress = [&](TFormProgress& form, int) {
            if (user.Boxes.isEmpty() || !form.mxFlatLabel1->text().endsWith("bad.log.gz"))
                return;
            openAfterBox = form.isVisible();
            EXPECT_FALSE(form.Done);
            if (cancel)
                Click(form.mxFlatButton1);
            else
                CloseBox(&form);
        };
        user.Run([&] { RunAnalysisCommand({bad, good}); });

        EXPECT_EQ(user.Boxes,
                  QStringList({QString::fromStdString("The compressed file \"" + bad +
                                                      "\" ends too soon; it was cut short.")}));
        EXPECT_TRUE(openAfterBox);
        EXPECT_EQ(AnalysisInfo.Cancelled, cancel);
        EXPECT_EQ(AnalysisInfo.TotalHits, cancel ? 5 : 7);
        EXPECT_EQ(AnalysisInfo.TotalBytes, cancel ? 500 : 510);
        EXPECT_EQ(Opened.size(), cancel ? 0 : 1);
    }
}

// A count that would pass 2^63: the message, and the run ends however the window is closed;
// no later file is read and no report is opened.
TEST_F(AnalysisCommandTest, ACountPastTheLargest64BitValueEndsTheRun) {
    const std::string huge = Write("huge.log", CommonLine(1, "5000000000000000000") +
                                                   CommonLine(2, "5000000000000000000"));
    const std::string good = Write("good.log", LogLines(10, 2, 5));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "close box");
        Opened.clear();
        TUser user;
        user.Progress = [&](TFormProgress& form, int) {
            if (user.Boxes.isEmpty())
                return;
            if (cancel)
                Click(form.mxFlatButton1);
            else
                CloseBox(&form);
        };
        user.Run([&] { RunAnalysisCommand({huge, good}); });

        EXPECT_EQ(user.Boxes, QStringList({"The counts passed 9,223,372,036,854,775,807, the most "
                                           "a count can hold, in TotalBytes; the run ends "
                                           "without figures."}));
        EXPECT_TRUE(AnalysisInfo.Cancelled);
        EXPECT_EQ(ProgramRun().Outcomes().size(), 0u);
        EXPECT_TRUE(Opened.empty());
    }
}

// Lines left out are told in one message per file, after its reading; the run goes on and
// the window closes itself.
TEST_F(AnalysisCommandTest, LinesLeftOutAreToldOncePerFile) {
    const std::string first = Write("first.log", LogLines(1, 2, 100) + CommonLine(3, "12ab") +
                                                     CommonLine(4, "-5") + LogLines(5, 1, 100));
    const std::string second = Write("second.log", LogLines(10, 2, 5));
    TUser user;
    user.Run([&] { RunAnalysisCommand({first, second}); });
    EXPECT_EQ(user.Boxes, QStringList({QString::fromStdString(
                              "2 lines of " + first +
                              " could not be read and were left out. The first, line 3: '12ab' "
                              "is not a valid integer value")}));
    EXPECT_EQ(AnalysisInfo.TotalHits, 5);
    EXPECT_EQ(AnalysisInfo.TotalBytes, 310);
    EXPECT_EQ(AnalysisInfo.LeftOutLines, 2);
    EXPECT_EQ(Opened.size(), 1u);
}

// The report folder vanished after it was chosen: the build's error, the report window
// open until the user closes it, then the start page is asked for all the same.
TEST_F(AnalysisCommandTest, AMissingReportFolderIsReportedAndTheBuildWindowCloses) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    const std::string gone = FolderFile("gone");
    Settings().WriteString("Option", "Save", gone);
    TUser user;
    user.Run([&] { RunAnalysisCommand({log}); });
    ASSERT_EQ(user.Boxes.size(), 1);
    EXPECT_TRUE(user.Boxes[0].contains(QString::fromStdString(gone)))
        << user.Boxes[0].toStdString();
    EXPECT_EQ(Opened,
              QList<QUrl>({QUrl::fromLocalFile(QString::fromStdString(gone + "/index.htm"))}));
    EXPECT_FALSE(fs::exists(gone));
}

// Cancel and Escape stop a long reading at its next chunk: the window says so at once, the
// file is not read to its end, and the run ends without a report.
TEST_F(AnalysisCommandTest, CancelAndEscapeStopALongReadingAtOnce) {
    std::string text;
    for (int i = 0; text.size() < (std::size_t{24} << 20); ++i)
        text += LogLines(1, 50, i);
    const std::string log = Write("large.log", text);
    const std::int64_t lines =
        static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        QString said;
        std::chrono::steady_clock::time_point asked;
        {
            TWhenShown<TFormProgress> cancel([&](TFormProgress& form) {
                asked = std::chrono::steady_clock::now();
                if (escape)
                    QTest::keyClick(&form, Qt::Key_Escape);
                else
                    form.mxFlatButton1->click();
                said = form.mxFlatLabel1->text();
            });
            TUser user;
            user.Run([&] { RunAnalysisCommand({log}); });
        }
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_EQ(said, QString::fromUtf8("Cancelling\u2026"));
        EXPECT_LT(took, std::chrono::seconds(2));
        EXPECT_TRUE(AnalysisInfo.Cancelled);
        EXPECT_LT(AnalysisInfo.TotalHits, lines);
        EXPECT_TRUE(Opened.isEmpty());
        EXPECT_FALSE(fs::exists(ReportFolder() / "r01.htm"));
    }
}

// Cancel in the report window: the build stops, the report in the folder stays as it was,
// and nothing is opened.
TEST_F(AnalysisCommandTest, CancelInTheReportWindowKeepsTheReportThatWasThere) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    TUser whole;
    whole.Run([&] { RunAnalysisCommand({log}); });
    ASSERT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "2");
    const std::string other = Write("other.log", LogLines(1, 5, 10));
    Opened.clear();
    QString said;
    {
        TWhenShown<TFormBuild> cancel([&](TFormBuild& form) {
            form.ButtonCancel->click();
            said = form.LabelBuild->text();
        });
        TUser user;
        user.Run([&] { RunAnalysisCommand({other}); });
        EXPECT_TRUE(user.Boxes.isEmpty());
    }
    EXPECT_EQ(said, QString::fromUtf8("Cancelling\u2026"));
    EXPECT_TRUE(AnalysisInfo.Cancelled);
    EXPECT_EQ(SummaryHits(ReportFolder() / "r01.htm"), "2");
    EXPECT_TRUE(Opened.isEmpty());
}

// A file larger than one part of the reading: the bar climbs to the whole file.
TEST_F(AnalysisCommandTest, TheProgressBarFollowsTheReading) {
    std::string text;
    for (int i = 0; text.size() < (std::size_t{9} << 20); ++i)
        text += LogLines(1, 50, i);
    AnalysisInfo.LogFileName = Write("large.log", text);
    QList<int> shown;
    TFormProgress form;
    QObject::connect(form.ProgressBar, &QProgressBar::valueChanged,
                     [&](int value) { shown << value; });
    TUser user;
    user.Run([&] { form.exec(); });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_TRUE(form.Done);
    EXPECT_EQ(form.LogFormat, "NCSA_SHORT");
    EXPECT_FALSE(AnalysisInfo.Cancelled);
}

// A W3C extended log of IIS is read as quorvane-cli reads it: its format named, its lines
// counted by the fields its "#Fields:" line names, the "#" lines left alone.
TEST_F(AnalysisCommandTest, AW3cLogIsCountedByItsFields) {
    AnalysisInfo.LogFileName =
        Write("u_ex261216.log", "#Software: Microsoft Internet Information Services 10.0\n"
                                "#Fields: date time c-ip cs-uri-stem sc-status sc-bytes\n"
                                "2026-12-16 10:00:00 10.0.0.1 /a.html 200 100\n"
                                "2026-12-16 10:00:01 10.0.0.1 /b.gif 404 20\n");
    TFormProgress form;
    TUser user;
    user.Run([&] { form.exec(); });
    EXPECT_TRUE(form.Done);
    EXPECT_EQ(form.LogFormat, "W3C_EXTENDED");
    EXPECT_EQ(AnalysisInfo.TotalHits, 2);
    EXPECT_EQ(AnalysisInfo.TotalBytes, 120);
    EXPECT_EQ(AnalysisInfo.FailedRequests, 1);
    EXPECT_EQ(AnalysisInfo.LeftOutLines, 0);
}

TEST_F(AnalysisCommandTest, TheOptionMenuOpensTheOptionsDialogOnItsPage) {
    const auto window = Start();
    const std::pair<void (TFormMain::*)(), int> commands[] = {
        {&TFormMain::TimeClick, 1},
        {&TFormMain::OutputOption1Click, 2},
        {&TFormMain::Setting_GeneralClick, 0},
    };
    for (const auto& [command, page] : commands) {
        SCOPED_TRACE(page);
        int shownPage = -1;
        TUser user;
        user.Option = [&](TFormOption& form, int) {
            shownPage = form.OptionPageControl->currentIndex();
            EXPECT_EQ(form.parentWidget(), window.get());
            Click(form.ButtonCancel);
        };
        user.Run([&] { (window.get()->*command)(); });
        EXPECT_EQ(OptionPage, page);
        EXPECT_EQ(shownPage, page);
    }
}

// The close box pressed during an analysis asks whether to stop it: "&Go On" lets the run
// make its report; "&Stop and Close" ends it after the file being read, with no report, and
// closes the window. Outside an analysis nothing is asked.
TEST_F(AnalysisCommandTest, TheCloseBoxDuringAnAnalysisAsksWhetherToStopIt) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    const std::string project = Write("one.qlx", log + "\r\n");
    TipsOff();
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        const auto window = Start();
        window->ReadLogProject(project);
        ShowActive(*window);
        QStringList seen;
        WithModals([&] { window->Start1Click(); },
                   [&](QWidget* modal) {
                       if (modal->property("seen").toBool())
                           return;
                       modal->setProperty("seen", true);
                       seen << modal->metaObject()->className();
                       if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                           EXPECT_EQ(box->objectName(), "StopAnalysisBox");
                           Click(box->button(stop ? QMessageBox::Yes : QMessageBox::No));
                       } else if (auto* form = qobject_cast<TAnalysisForm*>(modal)) {
                           Click(form->ButtonAnalysis);
                       } else if (qobject_cast<TFormProgress*>(modal)) {
                           QMetaObject::invokeMethod(
                               window.get(), [&] { window->CloseAskedDuringAnalysis(); },
                               Qt::QueuedConnection);
                       }
                   });
        QStringList expected = {"TAnalysisForm", "TFormProgress", "QMessageBox"};
        if (!stop)
            expected << "TFormBuild";
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(window->isVisible(), !stop);
        EXPECT_EQ(Opened, stop ? QList<QUrl>() : QList<QUrl>{StartPage()});
        Opened.clear();
        EXPECT_TRUE(CatchMessageBoxes([&] { window->CloseAskedDuringAnalysis(); }).empty());
    }
}
