// The engine's messages and the log list's cells in the user's language: each message
// template against the message the engine really makes.

#include "desktop/widgets/EngineTexts.h"
#include "analysis/Countries.h"
#include "analysis/LogReader.h"
#include "analysis/formats/LogFormats.h"
#include "core/Counts.h"
#include "core/Errors.h"
#include "core/ReplaceFile.h"
#include "core/Settings.h"
#include "core/TextLineReader.h"
#include "desktop/widgets/Translations.h"
#include "download/DownloadRules.h"
#include "download/TransferFiles.h"
#include "intake/LogList.h"
#include "intake/ProjectFile.h"
#include "run/AnalysisRun.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <variant>

namespace {

// The text of the EInOutError (or other exception) that `work` throws; empty when none.
std::string Thrown(const std::function<void()>& work) {
    // Only exceptions derived from std::exception are turned into text; anything else passes
    // through and fails the test. The text is copied into the returned string, because what()
    // points into an exception object that ends with the handler.
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// The error that reading every line of the file at `path` ends in.
std::string ReadingError(const std::string& path) {
    // The reader is created inside the lambda, so an error on opening the file is caught like one
    // on reading it.
    return Thrown([&] {
        TTextLineReader reader(path, 4096);
        // The loop has no body because only the reading matters: it ends when NextLine returns
        // false or throws. A file that reads to its end without an error gives an empty string.
        for (std::string_view line; reader.NextLine(line);) {
        }
    });
}

// The message that `settings` tells while `read` reads it.
std::string Told(const std::function<void(const std::function<void(const std::string&)>&)>& read) {
    // The last message wins if `read` reports several, and the string stays empty if it reports
    // none. An empty result then fails the comparison with the expected German text.
    std::string told;
    read([&](const std::string& message) { told = message; });
    return told;
}

std::string LeftOut(const std::string& path) {
    TFileAnalysis analysis;
    analysis.LeftOut.Count = 3;
    analysis.LeftOut.First.push_back({7, "no date", "x"});
    return LeftOutMessage(path, analysis);
}

// The %1 to %9 of a template, in order.
QStringList Parts(const QString& text) {
    QStringList parts;
    for (auto found = QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text);
         found.hasNext();)
        parts << found.next().captured();
    // A translation may put its parts in another order, so they are sorted before they are
    // compared: "%2 in %1" and "%1 in %2" both give %1, %2. Repeated parts are kept, so a part
    // used twice in one text and once in the other still counts as a difference.
    parts.sort();
    return parts;
}

} // namespace

class EngineTextsTest : public testing::Test {
  protected:
    // The language outlasts a single test, so TearDown returns to English; otherwise later tests
    // in the same program would see German texts.
    void SetUp() override { FollowLanguage("German"); }
    void TearDown() override { FollowLanguage("English"); }
    TTempDir dir_;
};

TEST_F(EngineTextsTest, EachTemplateMatchesTheMessageTheEngineMakes) {
    const std::string log = dir_.Write("access.log", "10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "
                                                     "\"GET / HTTP/1.0\" 200 2326\n");
    const std::string notes = dir_.Write("notes.txt", "no marker here\n");
    const std::string missing = (dir_.Path() / "missing.log").string();
    const std::string folder = (dir_.Path() / "folder").string();
    std::filesystem::create_directory(folder);
    // One valid gzip stream serves both damaged files. Its first half lacks the end of the stream,
    // which gives the truncation error; the whole stream followed by "garbage" gives the trailing
    // data error, since those bytes do not begin another gzip member.
    const std::string gz = Gzip(std::string(3000, 'x') + "\n");
    const std::string cut = dir_.Write("cut.log.gz", gz.substr(0, gz.size() / 2));
    const std::string trailing = dir_.Write("trailing.log.gz", gz + "garbage");
    // Each of the three settings is wrong in its own way: a word where a number belongs, a log
    // format that does not compile, and a host list whose first entry is good, so that the message
    // must single out "a/b".
    const std::string ini = dir_.Write(
        "qlx.ini", "[Option]\r\nSessions=many\r\nLogFormat=%{x\r\nExcludeHosts=::1 a/b\r\n");
    const TSettingsFile settings(ini);
    // The folder "none" is never created, so writing there fails with ENOENT.
    const std::string unwritable = (dir_.Path() / "none" / "x.qlx").string();
    TLogList list;
    // This first Add puts the log in the list; the same call among the cases below is then refused
    // as a duplicate.
    list.Add(log, {});
    const std::string formatTold =
        Told([&](const auto& tell) { SettingsLogFormat(settings, tell); });
    // The format compiler's reason stays as it is.
    const std::string formatFault = std::get<std::string>(LogFormatNamed("%{x"));
    const std::string held = "Die Einstellung „";

    // Message comes from a call into the engine wherever possible, so rewording an engine text
    // without its template shows up here. The initialisers run in the order written, which matters
    // for the calls that share `list`. System reasons come from strerror on both sides and so do
    // not depend on the platform's wording.
    const struct {
        std::string Message;
        std::string German; // UTF-8
    } cases[] = {
        {list.Add(notes, {}).Message, "Nicht unterstütztes Dateiformat: " + notes},
        {list.Add(missing, {}).Message, "Datei nicht gefunden: „" + missing + "“"},
        {list.Add(folder, {}).Message,
         "Die Datei „" + folder + "“ kann nicht geöffnet werden: " + std::strerror(EISDIR)},
        {list.Add(log, {}).Message, log + " ist bereits in der Liste."},
        {RefusalsMessage(
             std::vector<std::string>(ListedRefusals + 2, log + " is already in the list.")),
         [&] {
             // The input holds two refusals more than ListedRefusals, so the expected text has one
             // line for each of the first ListedRefusals and then counts the other 2. Building it
             // in a loop keeps it right if the limit changes.
             std::string lines;
             for (std::size_t i = 0; i < ListedRefusals; ++i)
                 lines += log + " ist bereits in der Liste.\n";
             return lines + "... und 2 weitere Dateien wurden nicht hinzugefügt.";
         }()},
        {OpenErrorText(log, EACCES),
         "Die Datei „" + log + "“ kann nicht geöffnet werden: " + std::strerror(EACCES)},
        {ReadErrorText(log, EIO), "Lesefehler in der Datei „" + log + "“: " + std::strerror(EIO)},
        {LineTooLongText(log), "Die Datei „" + log + "“ enthält eine Zeile von mehr als " +
                                   std::to_string(MaxLineBytes >> 20) +
                                   " MB; sie ist keine lesbare Protokolldatei."},
        {ReadingError(cut),
         "Die komprimierte Datei „" + cut + "“ endet zu früh; sie wurde abgeschnitten."},
        {ReadingError(trailing),
         "Die komprimierte Datei „" + trailing +
             "“ ist beschädigt: auf den komprimierten Text folgen weitere Daten"},
        {Thrown([&] { WriteProjectFile(unwritable, {log}); }),
         "Die Datei „" + unwritable + "“ kann nicht geschrieben werden: " + std::strerror(ENOENT)},
        {Thrown([&] { ReadRegularFile(missing); }),
         "Die Datei „" + missing + "“ kann nicht gelesen werden: " + std::strerror(ENOENT)},
        {Thrown([&] { TSettingsFile(folder).WriteString("A", "B", "C"); }),
         folder + " kann nicht geschrieben werden"},
        {Thrown([&] { TTransferFile(log, PartFilePrefix, PartFileSuffix, false); }),
         "In " + log + " kann keine Datei angelegt werden: " + std::strerror(ENOTDIR)},
        {Told([&](const auto& tell) {
             // "many" is no number, so the default is used. The expected text spells out the range
             // 1 to 1440 and the default 30, and has to follow a change of either.
             settings.ReadWholeNumber(SessionsSetting, SessionsRange, tell);
         }),
         held + "Sessions“ im Abschnitt [Option] von " + ini +
             " enthält „many“, keine ganze Zahl von 1 bis 1440; der Standardwert 30 wird "
             "verwendet."},
        {formatTold, held + "LogFormat“ im Abschnitt [Option] von " + ini +
                         " enthält „%{x“, das sich nicht als Protokollformat lesen lässt: " +
                         formatFault + "; auto wird verwendet."},
        {Told([&](const auto& tell) { SettingsLineFilters(settings, tell); }),
         held + "ExcludeHosts“ im Abschnitt [Option] von " + ini +
             " enthält „::1 a/b“, dessen Eintrag „a/b“ keinen Host nennt: er wird übergangen."},
        {LeftOut(log), "3 Zeilen von " + log +
                           " konnten nicht gelesen werden und wurden ausgelassen. Die erste, "
                           "Zeile 7: no date"},
        {NoKnownFormatText(log),
         "Keine Zeile von " + log +
             " ist in einem bekannten Protokollformat; nichts davon wurde gezählt."},
        {Thrown([&] { TCountryDatabase database(missing); }),
         "Die Länderdatenbank „" + missing +
             "“ kann nicht gelesen werden: " + "Error opening the specified MaxMind DB file"},
        {ECountOverflow("the hits").what(),
         "Die Zählungen in the hits haben 9.223.372.036.854.775.807 überschritten, den höchsten "
         "Wert, den eine Zählung fassen kann; die Analyse endet ohne Zahlen."},
        {CheckDownloadInput({0, "ftp://x", "", "", ""}),
         "Folgende Fehler wurden gefunden:\r\n\r\n* Die URL enthält kein „http://“.\r\n* Der "
         "lokale "
         "Pfad ist leer.\r\n"},
        {CheckDownloadInput({1, "", "", "", ""}), "Folgende Fehler wurden gefunden:\r\n\r\n* Der "
                                                  "FTP-Port ist leer.\r\n* Der lokale Pfad ist "
                                                  "leer.\r\n"},
        // No template: as it is.
        {"HTTP/1.0 503 Busy", "HTTP/1.0 503 Busy"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the English message printed with it
    // tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(TranslatedMessage(c.Message), QString::fromUtf8(c.German)) << c.Message;
}

// Every template has its translation in both languages, with the same parts.
TEST_F(EngineTextsTest, EveryTemplateIsTranslatedWithItsParts) {
    for (const std::string language : {"German", "French"}) {
        // Replaces the German that SetUp chose; TearDown restores English after the last round.
        FollowLanguage(language);
        for (const char* written : EngineMessageTemplates()) {
            const QString translated = QCoreApplication::translate("EngineText", written);
            // QCoreApplication::translate returns the source text when it finds no translation, so
            // equal texts mean a missing entry. A translation that happened to read exactly like
            // its template would fail here too.
            EXPECT_NE(translated, QString::fromLatin1(written)) << language << ": " << written;
            // A part lost or mistyped in a translation would drop a file name or a reason from the
            // message shown to the user.
            EXPECT_EQ(Parts(translated), Parts(QString::fromLatin1(written)))
                << language << ": " << written;
        }
    }
}
