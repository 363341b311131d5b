/*
 * Checks which address each helper hands to the desktop and what the folder dialog gives back. The
 * fixture swaps the URL opener for one that appends to a list, so a test clears that list, calls a
 * helper and compares the whole list, which also catches a second or missing open. The folder test
 * needs no opener: a timer answers the real modal dialog while the call under test is blocked in
 * it.
 */
#include "desktop/widgets/ShellHelpers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <string_view>
#include <utility>
#include <vector>

namespace {

void EnsureApplication() {
    // QApplication keeps references to argc and argv, so they must live as long as it does; being
    // static also keeps it to one instance however many tests call this.
    static int argc = 1;
    static char name[] = "core_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

// Records the addresses handed to the desktop instead of opening them.
class ShellHelpersTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureApplication();
        // The lambda captures this fixture, so TearDown must put the former opener back before the
        // fixture is destroyed.
        previous_ = SetUrlOpener([this](const QUrl& url) { opened_.push_back(url.toString()); });
    }
    void TearDown() override { SetUrlOpener(std::move(previous_)); }

    std::vector<QString> opened_;

  private:
    TUrlOpener previous_;
};

TEST_F(ShellHelpersTest, ShellOpenPassesAddressesAndPathsWhole) {
    // In a path, # has to become %23 or it would start a fragment, while toString() shows the
    // space undecorated; in a web address the # stays a fragment mark.
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.quorvane.example/faq.html?a=1#top",
         "https://www.quorvane.example/faq.html?a=1#top"},
        {"mailto:support@quorvane.example", "mailto:support@quorvane.example"},
        {"/srv/my report/index.htm", "file:///srv/my report/index.htm"},
        {"/srv/report#1/index.htm", "file:///srv/report%231/index.htm"},
    };
    for (const auto& [target, url] : cases) {
        opened_.clear();
        ShellOpen(target);
        EXPECT_EQ(opened_, std::vector<QString>{url}) << target;
    }
}

// The build lays the help pages out beside the program; each window's page opens in the
// browser, and a page that is missing opens nothing (the compiled file is Windows' alone).
TEST_F(ShellHelpersTest, OpenHelpFileOpensTheWindowsPageBesideTheProgram) {
    const std::string program = std::string(QUORVANE_BUILD_DIR) + "/quorvane";
    for (const std::string_view topic :
         {HelpContents, HelpAnalysis, HelpSettings, HelpDownload, HelpLogList}) {
        opened_.clear();
        OpenHelpFile(program, topic);
        const QString page =
            QString::fromLocal8Bit(std::string(QUORVANE_BUILD_DIR) + "/help/" + std::string(topic));
        EXPECT_EQ(opened_, std::vector<QString>{QUrl::fromLocalFile(page).toString()}) << topic;
    }
    TTempDir dir;
    dir.Write("qlx.chm", "ITSF");
    opened_.clear();
    OpenHelpFile((dir.Path() / "quorvane").string(), HelpAnalysis);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(ShellHelpersTest, SelectFolderGivesTheChoiceOrKeepsTheArgument) {
    TTempDir dir;
    const QString chosen = QString::fromLocal8Bit(dir.Path().string());
    struct Case {
        QString answer;
        std::string expected;
    };
    const Case cases[] = {{QString(), "unchanged"}, {chosen, dir.Path().string()}};
    for (const Case& c : cases) {
        QString title;
        // Queued before SelectFolder blocks, this runs inside the dialog's own event loop; queued
        // after the call, it could not answer the dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            if (c.answer.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setDirectory(c.answer);
                static_cast<QDialog*>(dialog)->accept(); // public in QDialog
            }
        });
        // A rejected dialog must leave this text as it is, so the marker tells "kept" from
        // "emptied".
        std::string folder = "unchanged";
        SelectFolder(folder);
        EXPECT_EQ(title, "Select Directory");
        EXPECT_EQ(folder, c.expected);
    }
}

} // namespace
