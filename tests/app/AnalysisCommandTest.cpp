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

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <algorithm>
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
                    box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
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

// Calls `act` with each progress window right after it has been shown: its reading has
// begun, and nothing the reading posts to the window has been handled yet.
class TWhenShown : public QObject {
  public:
    explicit TWhenShown(std::function<void(TFormProgress&)> act) : act_(std::move(act)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent)
            if (auto* form = qobject_cast<TFormProgress*>(watched))
                act_(*form);
        return false;
    }

  private:
    std::function<void(TFormProgress&)> act_;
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
        TWhenShown cancelSecond([&](TFormProgress& form) {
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
        EXPECT_EQ(rangeAfter, 0);
        EXPECT_FALSE(pickersAfter);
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
        EXPECT_EQ(form.mxFlatDateTimePickerBegin->date(), QDate(2002, 1, 1));
        EXPECT_EQ(form.mxFlatDateTimePicker1->time(), QTime(0, 0, 0));
        EXPECT_EQ(form.mxFlatDateTimePickerEnd->date(), QDate(2002, 9, 28));
        EXPECT_EQ(form.mxFlatDateTimePicker2->time(), QTime(23, 59, 59));
        form.mxFlatComboBox->setCurrentIndex(1);
        EXPECT_TRUE(form.mxFlatDateTimePickerBegin->isEnabled());
        EXPECT_TRUE(form.mxFlatDateTimePicker2->isEnabled());
        form.mxFlatDateTimePickerBegin->setDate(QDate(2000, 10, 10));
        form.mxFlatDateTimePicker1->setTime(QTime(13, 55, 2));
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

// HTML is the format offered; with CSV chosen, the report window builds the CSV files to
// its end, and their summary opens.
TEST_F(AnalysisCommandTest, TheCsvFormatWritesCsvFilesAndOpensTheirSummary) {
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
    EXPECT_EQ(Opened, QList<QUrl>({QUrl::fromLocalFile(QString::fromStdString(summary.string()))}));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), 100);
}

TEST_F(AnalysisCommandTest, TheOptionsDialogStartsFromTheSettingsFile) {
    struct TCase {
        int Page;
        const char* TimeZone; // nullptr: not in the file
        const char* Save;     // relative to the program folder; nullptr: not in the file
        int ShownHours;
        const char* ShownSave;
    };
    const TCase cases[] = {
        {0, nullptr, nullptr, 0, "report"},
        {1, "-5", "report", -5, "report"},
        {2, "abc", "gone", 0, "report"},
        {2, "7", "template", 7, "template"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        fs::remove(FolderFile("qlx.ini"));
        if (c.TimeZone)
            Settings().WriteString("Option", "TimeZone", c.TimeZone);
        if (c.Save)
            Settings().WriteString("Option", "Save", FolderFile(c.Save));
        OptionPage = c.Page;
        TFormOption form;
        EXPECT_EQ(form.windowTitle(), "Option");
        EXPECT_EQ(form.OptionPageControl->currentIndex(), c.Page);
        EXPECT_EQ(form.EditVSessions->text(), "30");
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
        form.EditVSessions->setText("45");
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

// A "Sessions" text that is no whole number: the Analysis dialog fails after writing the
// domain name, the Options dialog after writing its three settings; both stay open and
// store nothing in AnalysisInfo.
TEST_F(AnalysisCommandTest, ABadSessionsValueFailsBothDialogs) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    AnalysisInfo.SessionMinutes = 77;
    Settings().WriteString("Option", "Sessions", "12x");
    TUser user;
    user.Analysis = [&](TAnalysisForm& form, int time) {
        if (time == 1) {
            form.mxFlatEditDomainName->setText("new.example");
            Click(form.ButtonAnalysis);
            return;
        }
        EXPECT_EQ(Settings().ReadString("OPTION", "domain", ""), "new.example");
        EXPECT_EQ(AnalysisInfo.DomainName, "");
        EXPECT_FALSE(AnalysisInfo.DoAnalysis);
        Click(form.ButtonCancel);
    };
    user.Run([&] { RunAnalysisCommand({log}); });
    EXPECT_EQ(user.Boxes, QStringList({"'12x' is not a valid integer value"}));
    EXPECT_EQ(user.Windows, QStringList({"Analysis", "Quorvane", "Analysis"}));
    EXPECT_EQ(AnalysisInfo.SessionMinutes, 77);

    TUser options;
    options.Option = [&](TFormOption& form, int time) {
        if (time == 1) {
            EXPECT_EQ(form.EditVSessions->text(), "12x");
            form.EditVSessions->setText("abc");
            form.mxFlatSpinEdit1->setValue(4);
            Click(form.ButtonOK);
            return;
        }
        Click(form.ButtonCancel);
    };
    options.Run([] { ShowModalForm<TFormOption>(); });
    EXPECT_EQ(options.Boxes, QStringList({"'abc' is not a valid integer value"}));
    EXPECT_EQ(options.Windows, QStringList({"Option", "Quorvane", "Option"}));
    EXPECT_EQ(Settings().ReadString("Option", "Sessions", ""), "abc");
    EXPECT_EQ(Settings().ReadString("Option", "TimeZone", ""), "4");
    EXPECT_EQ(Settings().ReadString("Option", "Save", ""), FolderFile("report"));
    EXPECT_EQ(AnalysisInfo.SessionMinutes, 77);
    EXPECT_EQ(AnalysisInfo.TimeZone, "");
    EXPECT_EQ(AnalysisInfo.ReportDir, "");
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
TEST_F(AnalysisCommandTest, AMissingReportFolderIsReportedAndTheStartPageStillOpened) {
    const std::string log = Write("one.log", LogLines(1, 2, 10));
    const std::string gone = FolderFile("gone");
    Settings().WriteString("Option", "Save", gone);
    TUser user;
    bool openAfterBox = false;
    user.Build = [&](TFormBuild& form, int) {
        if (!user.Boxes.isEmpty()) {
            openAfterBox = form.isVisible();
            EXPECT_FALSE(form.BuildDone);
            CloseBox(&form);
        }
    };
    user.Run([&] { RunAnalysisCommand({log}); });
    ASSERT_EQ(user.Boxes.size(), 1);
    EXPECT_TRUE(user.Boxes[0].contains(QString::fromStdString(gone)))
        << user.Boxes[0].toStdString();
    EXPECT_TRUE(openAfterBox);
    EXPECT_EQ(Opened,
              QList<QUrl>({QUrl::fromLocalFile(QString::fromStdString(gone + "/index.htm"))}));
    EXPECT_FALSE(fs::exists(gone));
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
