// The language files: the View > Language menu, loading a language at start-up and
// switching it.

#include "AppTestSupport.h"

#include "core/LanguageFiles.h"
#include "desktop/about/unit_about.h"
#include "desktop/widgets/LanguageText.h"
#include "desktop/widgets/Translations.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringDecoder>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

// The submenu as it reads; ticked ones marked with "*".
QStringList LanguageMenu(const TFormMain& window) {
    QStringList items;
    int number = 0;
    for (const QAction* item : window.Language->actions()) {
        EXPECT_EQ(item->objectName(), QStringLiteral("A%1").arg(number++));
        items << item->text() + (item->isChecked() ? "*" : "");
    }
    return items;
}

// The item of the language file `caption` ("German", listed as "Deutsch").
QAction* LanguageItem(const TFormMain& window, const QString& caption) {
    for (QAction* item : window.Language->actions())
        if (item->data().toByteArray() == caption.toLocal8Bit())
            return item;
    ADD_FAILURE() << "no language item " << caption.toStdString();
    return nullptr;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// "Quorvane für dich" in Windows-1252, as a language file with character set 0 holds it.
const std::string GermanCaption = "Quorvane f\xFC"
                                  "r dich";

} // namespace

class LanguageTest : public TWindowTest {
  protected:
    void SetUp() override {
        TWindowTest::SetUp();
        TipsOff();
        std::filesystem::create_directories(FolderFile("language/x.ini"));
        Write("language/Deutsch.ini",
              "[FONT]\r\nCharset=0\r\nSize=9\r\n[string]\r\na10000=" + GermanCaption + "\r\n");
        Write("language/english.ini", "[string]\r\na10000=Plain English\r\n");
        Write("language/Notes.txt", "");
        Write("language/.Hidden.ini", "");
    }
};

TEST_F(LanguageTest, MenuListsTheFilesAndTicksOnlyAnExactMatch) {
    const auto window = Start();
    // Stored language "English": the file english.ini is listed without a tick and not read.
    EXPECT_EQ(Sorted(LanguageMenu(*window)), QStringList({"Deutsch", "english"}));
    EXPECT_EQ(window->CheckedLanguageItem, nullptr);
    EXPECT_EQ(window->windowTitle(), "Quorvane");

    Settings().WriteString("WINDOW", "language", "Deutsch");
    const auto german = Start();
    EXPECT_EQ(Sorted(LanguageMenu(*german)), QStringList({"Deutsch*", "english"}));
    EXPECT_EQ(german->CheckedLanguageItem, LanguageItem(*german, "Deutsch"));
    EXPECT_EQ(german->windowTitle(), QString::fromUtf8("Quorvane für dich"));
    EXPECT_EQ(german->font().pointSize(), 9);

    std::filesystem::remove_all(FolderFile("language"));
    EXPECT_TRUE(Start()->Language->actions().isEmpty());
}

TEST_F(LanguageTest, ChoosingALanguageAppliesAndStoresIt) {
    const auto window = Start();
    const int menuFontSize = window->menuBar()->font().pointSize();
    LanguageItem(*window, "Deutsch")->trigger();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Quorvane für dich"));
    EXPECT_EQ(window->font().pointSize(), 9);
    EXPECT_EQ(window->MainListView->font().pointSize(), 9);
    EXPECT_EQ(window->menuBar()->font().pointSize(), menuFontSize);
    EXPECT_EQ(LanguageName, "Deutsch");
    EXPECT_EQ(Settings().ReadString("WINDOW", "language", ""), "Deutsch");
    EXPECT_EQ(Sorted(LanguageMenu(*window)), QStringList({"Deutsch*", "english"}));

    // English chosen from the menu is read from its file.
    LanguageItem(*window, "english")->trigger();
    EXPECT_EQ(window->windowTitle(), "Plain English");
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(Sorted(LanguageMenu(*window)), QStringList({"Deutsch", "english*"}));
    // Choosing the ticked language again keeps its tick.
    LanguageItem(*window, "english")->trigger();
    EXPECT_EQ(Sorted(LanguageMenu(*window)), QStringList({"Deutsch", "english*"}));

    // English is built in: the next start reads no file for it.
    EXPECT_EQ(Settings().ReadString("WINDOW", "language", ""), "english");
    EXPECT_EQ(Start()->windowTitle(), "Quorvane");
}

// The language files the program comes with. English holds the program's own texts under
// every key that another language sets, so that choosing English after another language
// gives back the window and about box of a program that reads no language file.
class ShippedLanguageTest : public TWindowTest {
  protected:
    void SetUp() override {
        TWindowTest::SetUp();
        TipsOff();
        std::filesystem::copy(QUORVANE_LANGUAGES, FolderFile("language"));
    }

    // The texts that the language files set, by key, as the window and the about box show
    // them now.
    static std::map<std::string, QString> Texts(const TFormMain& window) {
        const TAboutForm about(const_cast<TFormMain*>(&window));
        return {{"a10000", window.windowTitle()},
                {"a80000", about.windowTitle()},
                {"a80001", about.Button1->text()},
                {"a80002", about.Button2->text()},
                {"a80004", about.ButtonGeneralEmail->text()},
                {"a80006", about.ButtonVisitGeneralWebsite->text()}};
    }

    // The keys of the [string] section of a language file.
    static std::vector<std::string> Keys(const std::filesystem::path& file) {
        std::vector<std::string> keys;
        std::istringstream lines(ReadWholeFile(file));
        bool inStrings = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with('['))
                inStrings = line.starts_with("[string]");
            else if (inStrings && line.find('=') != std::string::npos)
                keys.push_back(line.substr(0, line.find('=')));
        }
        return keys;
    }
};

TEST_F(ShippedLanguageTest, EnglishHoldsTheProgramsOwnTextUnderEveryKey) {
    const auto window = Start();
    EXPECT_EQ(Sorted(LanguageMenu(*window)),
              QStringList({"Deutsch", "English*", QString::fromUtf8("Français")}));
    const std::map<std::string, QString> builtIn = Texts(*window);
    const std::string english = LanguageFilePath("English", Folder());
    const std::int32_t charset = ReadLanguageFile(english).Charset;
    for (const std::string language : {"French", "German"}) {
        for (const std::string& key : Keys(LanguageFilePath(language, Folder()))) {
            SCOPED_TRACE(language + " " + key);
            ASSERT_TRUE(builtIn.contains(key)) << "a text this test does not know";
            EXPECT_EQ(FromLanguageCharset(ReadLanguageText(english, key), charset),
                      builtIn.at(key));
        }
    }
    EXPECT_EQ(ReadLanguageFile(english).Size, 8);
}

TEST_F(ShippedLanguageTest, ChoosingEnglishAfterGermanGivesBackTheEnglishTexts) {
    const auto window = Start();
    const std::map<std::string, QString> builtIn = Texts(*window);
    LanguageItem(*window, "German")->trigger();
    EXPECT_NE(Texts(*window), builtIn);
    LanguageItem(*window, "English")->trigger();
    EXPECT_EQ(Texts(*window), builtIn);
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(Sorted(LanguageMenu(*window)),
              QStringList({"Deutsch", "English*", QString::fromUtf8("Français")}));
    EXPECT_EQ(Settings().ReadString("WINDOW", "language", ""), "English");
}

TEST_F(LanguageTest, AMissingLanguageFileGivesTheDefaults) {
    Settings().WriteString("WINDOW", "language", "Klingon");
    const auto window = Start();
    EXPECT_EQ(window->CheckedLanguageItem, nullptr);
    EXPECT_EQ(window->windowTitle(), "");
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(LanguageName, "Klingon");
}

TEST_F(LanguageTest, ARefusedSettingsWriteIsShownAndSwitchesNothing) {
    const auto window = Start();
    // A folder where the settings file would be: nobody can write it, root included.
    std::filesystem::remove(FolderFile("qlx.ini"));
    std::filesystem::create_directory(FolderFile("qlx.ini"));
    QAction* german = LanguageItem(*window, "Deutsch");
    // Through the event loop, where the application's error handler catches what escapes.
    const std::vector<TShownBox> boxes = CatchMessageBoxes([&] {
        QMetaObject::invokeMethod(german, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, "Quorvane");
    EXPECT_EQ(boxes[0].Icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].Text, QString::fromStdString("Unable to write to " + FolderFile("qlx.ini")));
    EXPECT_EQ(LanguageName, "English");
    EXPECT_EQ(window->windowTitle(), "Quorvane");
    EXPECT_FALSE(german->isChecked());
    EXPECT_EQ(window->CheckedLanguageItem, nullptr);

    // A bar toggle shows its change and then reports the refused write.
    const std::vector<TShownBox> toggle = CatchMessageBoxes([&] {
        QMetaObject::invokeMethod(window->StatusBar, &QAction::trigger, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    });
    ASSERT_EQ(toggle.size(), 1u);
    EXPECT_TRUE(toggle[0].Text.startsWith("Unable to write to "));
    EXPECT_FALSE(window->StatusBar->isChecked());
}

// Choosing German gives the main window Qt's German translations at once: its menus and
// its questions; English gives back the texts as written.
TEST_F(ShippedLanguageTest, GermanTranslatesTheMainWindow) {
    // The next tests see the texts as written, whatever this one finds.
    const std::unique_ptr<void, void (*)(void*)> english(this,
                                                         [](void*) { FollowLanguage("English"); });
    const auto window = Start();
    LanguageItem(*window, "German")->trigger();
    EXPECT_EQ(window->MenuFile->title(), "&Datei");
    EXPECT_EQ(window->CloseProject->text(), QString::fromUtf8("Protokollprojekt schließen"));
    EXPECT_EQ(window->MainListView->headerItem()->text(1), "Zeitraum");
    window->AddLogFile(Write("access.log", "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "
                                           "\"GET / HTTP/1.0\" 200 2326\n"));
    QString question;
    QStringList answers;
    WithModals(
        [&] { window->CloseProject->trigger(); },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            question = box->text();
            for (const auto button : {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
                answers << box->button(button)->text();
            box->button(QMessageBox::Cancel)->click();
        });
    EXPECT_EQ(question, QString::fromUtf8("Die Protokollliste hat Änderungen, die keine "
                                          "Projektdatei enthält.\nVor dem Schließen der Liste "
                                          "als Protokollprojekt speichern?"));
    EXPECT_EQ(answers, QStringList({"&Speichern", "&Verwerfen", "Abbre&chen"}));

    LanguageItem(*window, "English")->trigger();
    EXPECT_EQ(window->MenuFile->title(), "&File");
    EXPECT_EQ(window->CloseProject->text(), "Close Log Project");
}

// Under German the list's refusals, dates and sizes are German; back in English the list's
// cells are as the engine writes them.
TEST_F(ShippedLanguageTest, GermanShowsTheListsRefusalsAndCellsInGerman) {
    const std::unique_ptr<void, void (*)(void*)> english(this,
                                                         [](void*) { FollowLanguage("English"); });
    const auto window = Start();
    LanguageItem(*window, "German")->trigger();
    const std::string notes = Write("notes.txt", "no marker here\n");
    const std::vector<TShownBox> boxes = CatchMessageBoxes([&] { window->AddLogFile(notes); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QString::fromUtf8("Nicht unterstütztes Dateiformat: ") +
                                 QString::fromStdString(notes));
    window->AddLogFile(Write("access.log", "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "
                                           "\"GET / HTTP/1.0\" 200 2326\n"));
    const QTreeWidgetItem* row = window->MainListView->topLevelItem(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(1), "Okt 10, 2000");
    EXPECT_EQ(row->text(2), "68 Byte");

    LanguageItem(*window, "English")->trigger();
    EXPECT_EQ(row->text(1), "Oct 10, 2000");
    EXPECT_EQ(row->text(2), "68 Bytes");
}

TEST(LanguageTextTest, TheCharacterSetDecidesHowTheTextsAreRead) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "f\xC3\xBCr"},                     // Windows-1252
        {204, "\xD0\xB4\xD0\xBB\xD1\x8F"},     // Windows-1251
        {238, "\xC5\x82\xC3\xB3\x64\xC5\xBA"}, // Windows-1250
    };
    const std::string bytes[] = {"f\xFCr", "\xE4\xEB\xFF", "\xB3\xF3\x64\x9F"};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FromLanguageCharset(bytes[i], cases[i].first), QString::fromUtf8(cases[i].second))
            << cases[i].first;
    // The default set takes the system's 8-bit encoding.
    EXPECT_EQ(FromLanguageCharset("Plain", 1), "Plain");
    EXPECT_EQ(FromLanguageCharset("f\xC3\xBCr", 1), QString::fromLocal8Bit("f\xC3\xBCr"));
    // Every code page the program names can be decoded by this Qt.
    for (std::int32_t charset = 0; charset < 256; ++charset) {
        if (const std::string codePage = CharsetCodePage(charset); !codePage.empty()) {
            EXPECT_TRUE(QStringDecoder(codePage.c_str()).isValid()) << codePage;
        }
    }
}
