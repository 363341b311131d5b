// The about box: its texts in English and in a language file, and the addresses it hands to
// the desktop.

#include "RecordedDesktop.h"

#include "desktop/about/unit_about.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test builds the about box, either alone or through the main window, acts on its widgets and
// compares what they show or what has gathered in Opened. That list is shared with the fixture and
// keeps the order of the requests, so a test can check several clicks with one comparison. The
// language is likewise shared state, read from LanguageName, and has to be set before a box is
// constructed.
class AboutBoxTest : public TRecordedDesktopTest {};

// The order here fixes the order of every expected list below: title, web site, email, Button1,
// Button2.
QStringList Captions(const TAboutForm& form) {
    return {form.windowTitle(), form.ButtonVisitGeneralWebsite->text(),
            form.ButtonGeneralEmail->text(), form.Button1->text(), form.Button2->text()};
}

} // namespace

TEST_F(AboutBoxTest, ShowsTheVersionAndTheDescription) {
    TAboutForm form;
    EXPECT_EQ(form.Label1->text(), "Quorvane v1.1.0 build 116");
    EXPECT_TRUE(form.Label2->text().startsWith("Analyze your Web site logs, Get comprehensive"));
    EXPECT_TRUE(form.Label2->text().contains("Web site.Supports both IIS and Apache.\r\nFor the "
                                             "lastest information on Quorvane, visit our Web "
                                             "site at:      "));
    EXPECT_TRUE(form.Label2->text().endsWith(HomePageURL));
}

// English in any letter case reads no file; another language takes the five texts of its
// file, and a text missing there leaves its caption empty.
TEST_F(AboutBoxTest, TakesItsCaptionsFromTheLanguageFile) {
    std::filesystem::create_directory(FolderFile("language"));
    // The lone byte C0 is not valid UTF-8, yet the test expects U+00C0, so the file's text must be
    // decoded as a single-byte character set. No key is given for Button2, which is why the "Test"
    // case expects its caption to be empty.
    Write("language/Test.ini", "[FONT]\nCharset=0\n[string]\na80000=\xC0 propos\na80001=&Oui\n"
                               "a80004=&Courriel\na80006=Site &Web\n");
    // A decoy: if English read its file, the title would come out as "Wrong".
    Write("language/english.ini", "[string]\na80000=Wrong\n");
    struct TCase {
        const char* Language;
        QStringList Captions;
    };
    const TCase cases[] = {
        {"English", {"About Quorvane", "&Web Site", "&Email", "&OK", "&Help"}},
        {"ENGLISH", {"About Quorvane", "&Web Site", "&Email", "&OK", "&Help"}},
        {"Test", {QString::fromUtf8("\u00C0 propos"), "Site &Web", "&Courriel", "&Oui", ""}},
        {"Missing", {"", "", "", "", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageName = c.Language;
        TAboutForm form;
        EXPECT_EQ(Captions(form), c.Captions);
        EXPECT_EQ(form.Label1->text(), "Quorvane v1.1.0 build 116");
    }
}

TEST_F(AboutBoxTest, HandsItsAddressesAndTheHelpFileToTheDesktop) {
    Write("help/index.htm", "help");
    TAboutForm form;
    form.ButtonVisitGeneralWebsite->click();
    form.ButtonGeneralEmail->click();
    // The image is sent a press and a release at the same point to make up a click. The release
    // carries NoButton as its held buttons, since the left one is up by then.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5),
                      form.Image->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        form.Image->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(form.Image, &press);
    QCoreApplication::sendEvent(form.Image, &release);
    form.Button2->click();
    // Events sent with sendEvent are handled before it returns, so the list is complete here. The
    // web site button adds the version as a query, while the image opens the bare address.
    EXPECT_EQ(
        Opened,
        QList<QUrl>({QUrl(QString(HomePageURL) + "?v1.1.0.116"),
                     QUrl(QString("mailto:") + SupportEmail), QUrl(HomePageURL),
                     QUrl::fromLocalFile(QString::fromStdString(FolderFile("help/index.htm")))}));
    EXPECT_EQ(form.Image->cursor().shape(), Qt::PointingHandCursor);
    // None of them closes the box; "&OK" does.
    form.show();
    // The box was shown first, so that being invisible afterwards proves the click closed it.
    form.Button1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, HelpAboutOpensTheBoxOverTheMainWindow) {
    const auto window = Start();
    QStringList shown;
    WithModals([&] { window->AboutQuorvaneClick(); },
               [&](QWidget* modal) {
                   // Only the first sight of the box is acted on, so a repeated call for the same
                   // window adds no second title or click.
                   if (auto* form = qobject_cast<TAboutForm*>(modal); form && shown.isEmpty()) {
                       shown << form->windowTitle();
                       EXPECT_EQ(form->parentWidget(), window.get());
                       // The click is queued so that the box closes only after this callback has
                       // returned.
                       QMetaObject::invokeMethod(form->Button1, &QPushButton::click,
                                                 Qt::QueuedConnection);
                   }
               });
    EXPECT_EQ(shown, QStringList({"About Quorvane"}));
}

// Enter closes the box wherever the focus stands, unless on another button, and opens no
// address; Escape closes it too.
TEST_F(AboutBoxTest, EnterAndEscapeCloseTheBox) {
    const auto window = Start();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TAboutForm form(window.get());
        ShowActive(form);
        EXPECT_EQ(QApplication::focusWidget(), form.Button1);
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(form.isVisible()) << key;
    }
    // Nothing clears the list between rounds, so this one check covers all three keys.
    EXPECT_TRUE(Opened.isEmpty());
}
