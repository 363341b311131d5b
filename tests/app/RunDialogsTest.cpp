// The dialogs of a run from the keyboard: each opens with the focus in its first field,
// Escape closes it as its Cancel does, and Enter does what its default button does. And
// their colours: they follow the palette, light or dark.

#include "RecordedDesktop.h"

#include "desktop/analysis/Unit_progress.h"
#include "desktop/app/TipDialog.h"
#include "desktop/app/Unit_Analysis.h"
#include "desktop/app/Unit_Option.h"
#include "desktop/widgets/Translations.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

class RunDialogsTest : public TRecordedDesktopTest {
  protected:
    void SetUp() override {
        TRecordedDesktopTest::SetUp();
        AnalysisInfo = {};
    }
};

// Shows `dialog` modally, presses `key` once it is up, and gives the widget that had the
// focus before the key.
QWidget* PressInModal(QDialog& dialog, Qt::Key key) {
    QWidget* focused = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        focused = dialog.focusWidget();
        QTest::keyClick(focused != nullptr ? focused : &dialog, key);
    });
    // A dialog still open a while later is closed, so that the test ends and says so.
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });
    dialog.exec();
    return focused;
}

TEST_F(RunDialogsTest, TheOptionsDialogFocusesThePagesFirstFieldAndTakesEnterAndEscape) {
    fs::create_directory(FolderFile("report"));
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(std::to_string(page) + (key == Qt::Key_Escape ? " Escape" : " Enter"));
            fs::remove(FolderFile("qlx.ini"));
            OptionPage = page;
            TFormOption form;
            QWidget* const first[] = {form.EditVSessions, form.mxFlatSpinEdit1,
                                      form.mxFlatEditSave};
            QWidget* focused = PressInModal(form, key);
            // A spin box keeps the focus in its line edit.
            EXPECT_TRUE(focused == first[page] || focused->parentWidget() == first[page]);
            EXPECT_EQ(form.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
            EXPECT_EQ(fs::exists(FolderFile("qlx.ini")), key == Qt::Key_Return);
        }
    }
    OptionPage = 0;
}

TEST_F(RunDialogsTest, TheAnalysisDialogFocusesTheDomainAndTakesEnterAndEscape) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Enter");
        TAnalysisForm form;
        EXPECT_EQ(PressInModal(form, key), form.mxFlatEditDomainName);
        EXPECT_EQ(form.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(AnalysisInfo.DoAnalysis, key == Qt::Key_Return);
    }
}

// Enter in the progress window does not cancel the reading: only Cancel and Escape do.
TEST_F(RunDialogsTest, EnterInTheProgressWindowLeavesTheReadingAlone) {
    AnalysisInfo.LogFileName =
        Write("one.log", "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 5\n");
    TFormProgress form;
    PressInModal(form, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.Done);
    EXPECT_FALSE(AnalysisInfo.Cancelled);
}

TEST_F(RunDialogsTest, TheTipDialogFocusesCloseAndClosesWithEnterAndEscape) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        TTipDialog tips;
        tips.SetTips({QStringLiteral("A tip.")});
        EXPECT_EQ(PressInModal(tips, key), tips.CloseButton);
        EXPECT_EQ(tips.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
    }
}

// The tip's page takes the palette's base and text colours: dark with light text under a
// dark palette, as Adwaita-Dark gives, white with dark text under a light one.
TEST_F(RunDialogsTest, TheTipDialogFollowsALightOrDarkPalette) {
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        QPalette palette = before;
        palette.setColor(QPalette::Window,
                         dark ? QColor(0x35, 0x35, 0x35) : QColor(0xef, 0xef, 0xef));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        palette.setColor(QPalette::Base, dark ? QColor(0x2d, 0x2d, 0x2d) : Qt::white);
        palette.setColor(QPalette::Text, dark ? QColor(0xee, 0xee, 0xee) : Qt::black);
        QApplication::setPalette(palette);
        TTipDialog tips;
        EXPECT_EQ(tips.palette().color(QPalette::Window), palette.color(QPalette::Base)) << dark;
        EXPECT_EQ(tips.TipText->palette().color(QPalette::WindowText),
                  palette.color(QPalette::Text))
            << dark;
    }
    QApplication::setPalette(before);
}

// The dialogs speak the language chosen, through Qt's translations; English gives back the
// texts as written. The menu lists each language by its own name.
TEST_F(RunDialogsTest, TheDialogsSpeakTheLanguageChosen) {
    struct TCase {
        const char* Language;
        const char* Title;
        const char* Cancel;
        const char* Tip;
    };
    const TCase cases[] = {{"German", "Optionen", "Abbre&chen", "Tipp des Tages"},
                           {"French", "Options", "&Annuler", "Astuce du jour"},
                           {"English", "Option", "&Cancel", "Tip of the Day"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        FollowLanguage(c.Language);
        TFormOption form;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.Title));
        EXPECT_EQ(form.ButtonCancel->text(), QString::fromUtf8(c.Cancel));
        EXPECT_EQ(TTipDialog().windowTitle(), QString::fromUtf8(c.Tip));
    }
    for (const auto& [file, listed] : {std::pair{"German", "Deutsch"},
                                       {"French", "Français"},
                                       {"English", "English"},
                                       {"Klingon", "Klingon"}})
        EXPECT_EQ(LanguageOwnName(file), QString::fromUtf8(listed));
}

// "&Help" and F1 open the dialog's own page of the help.
TEST_F(RunDialogsTest, HelpAndF1OpenTheDialogsPage) {
    const std::string settings = Write("help/settings.htm", "<html>");
    const std::string analysis = Write("help/analysis.htm", "<html>");
    const auto page = [](const std::string& path) {
        return QUrl::fromLocalFile(QString::fromStdString(path));
    };
    // A shortcut reaches the active window.
    const auto helpAndF1 = [](QDialog& dialog, QPushButton* help) {
        help->click();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 2000));
        QTest::keyClick(&dialog, Qt::Key_F1);
        dialog.close();
    };
    TFormOption options;
    helpAndF1(options, options.ButtonHelp);
    TAnalysisForm form;
    helpAndF1(form, form.ButtonHelp);
    EXPECT_EQ(Opened,
              QList<QUrl>({page(settings), page(settings), page(analysis), page(analysis)}));
}

} // namespace
