#include "desktop/widgets/EngineTexts.h"

#include "desktop/widgets/Application.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>
#include <vector>

namespace {

// The messages as the engine writes them, a more particular one before a more general one
// that would match it too; their parts are numbered in the order they stand in.
constexpr std::array Templates = {
    // The log list's refusals (src/intake).
    QT_TRANSLATE_NOOP("EngineText", "Unsupported file format : %1"),
    QT_TRANSLATE_NOOP("EngineText", "%1 is already in the list."),
    QT_TRANSLATE_NOOP("EngineText", "... and %1 more files were not added."),
    // Reading and writing files (src/core).
    QT_TRANSLATE_NOOP("EngineText", "File not found: \"%1\""),
    QT_TRANSLATE_NOOP("EngineText", "Cannot open file \"%1\": not a regular file"),
    QT_TRANSLATE_NOOP("EngineText", "Cannot open file \"%1\": %2"),
    QT_TRANSLATE_NOOP("EngineText", "Read error on file \"%1\": %2"),
    QT_TRANSLATE_NOOP("EngineText", "The file \"%1\" holds a line longer than %2 MB; it is not a "
                                    "log file that can be read."),
    QT_TRANSLATE_NOOP("EngineText", "The compressed file \"%1\" is damaged: %2"),
    QT_TRANSLATE_NOOP("EngineText", "The compressed file \"%1\" ends too soon; it was cut short."),
    // Why a compressed file is damaged, a part of the message above.
    QT_TRANSLATE_NOOP("EngineText", "other data follows the compressed text"),
    QT_TRANSLATE_NOOP("EngineText", "a gzip header is not valid"),
    QT_TRANSLATE_NOOP("EngineText", "a member uses an unknown compression method"),
    QT_TRANSLATE_NOOP("EngineText", "the text does not match its check value (CRC or length)"),
    QT_TRANSLATE_NOOP("EngineText", "a back-reference points before the start of the text"),
    QT_TRANSLATE_NOOP("EngineText", "the compressed data is not valid"),
    QT_TRANSLATE_NOOP("EngineText",
                      "Cannot write file \"%1\": the report folder is the template folder"),
    QT_TRANSLATE_NOOP("EngineText", "Cannot write file \"%1\": %2"),
    QT_TRANSLATE_NOOP("EngineText", "Cannot read file \"%1\": %2"),
    QT_TRANSLATE_NOOP("EngineText", "Cannot create a file in %1: %2"),
    QT_TRANSLATE_NOOP("EngineText", "Unable to write to %1"),
    // The settings (core/Settings, src/run).
    QT_TRANSLATE_NOOP("EngineText",
                      "The setting \"%1\" in section [%2] of %3 holds \"%4\", which is not a "
                      "whole number from %5 to %6; the default %7 is taken."),
    QT_TRANSLATE_NOOP("EngineText",
                      "The setting \"%1\" in section [%2] of %3 holds \"%4\", which cannot be "
                      "read as a log format: %5; %6 is taken."),
    QT_TRANSLATE_NOOP("EngineText", "The setting \"%1\" in section [%2] of %3 holds \"%4\", "
                                    "whose item '%5' names no host: it is passed over."),
    // The run (src/analysis, src/run).
    QT_TRANSLATE_NOOP("EngineText", "%1 lines of %2 could not be read and were left out. The "
                                    "first, line %3: %4"),
    QT_TRANSLATE_NOOP("EngineText",
                      "No line of %1 is in a known log format; nothing of it was counted."),
    QT_TRANSLATE_NOOP("EngineText", "The country database \"%1\" cannot be read: %2"),
    QT_TRANSLATE_NOOP("EngineText",
                      "The counts passed 9,223,372,036,854,775,807, the most a count can hold, "
                      "in %1; the run ends without figures."),
    // The download window's input checks (src/download/DownloadRules).
    QT_TRANSLATE_NOOP("EngineText", "We found the follow error:"),
    QT_TRANSLATE_NOOP("EngineText", "* No found \"http://\" in URL."),
    QT_TRANSLATE_NOOP("EngineText", "* Local Path is NULL."),
    QT_TRANSLATE_NOOP("EngineText", "* Ftp port is NULL."),
};

// The templates as patterns, each part one group.
const std::vector<QRegularExpression>& TemplatePatterns() {
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> made;
        const QRegularExpression part(QStringLiteral("%[1-9]"));
        for (const char* text : Templates) {
            const QString written = QString::fromLatin1(text);
            QString pattern;
            qsizetype from = 0;
            for (auto found = part.globalMatch(written); found.hasNext();) {
                const QRegularExpressionMatch at = found.next();
                pattern +=
                    QRegularExpression::escape(written.mid(from, at.capturedStart() - from)) +
                    QStringLiteral("(.*)");
                from = at.capturedEnd();
            }
            pattern += QRegularExpression::escape(written.mid(from));
            made.emplace_back(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
        }
        return made;
    }();
    return patterns;
}

// `text` with each %1 to %9 replaced by that part, in one pass: a part that holds "%2"
// stays as it is.
QString WithParts(const QString& text, const QStringList& parts) {
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype number = i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (text[i] == u'%' && number >= 1 && number <= parts.size()) {
            filled += parts[number - 1];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

// A part that is itself one of the engine's texts (why a compressed file is damaged) is
// translated too; a path or the system's error text matches none and stays.
QString TranslatedLine(const QString& line) {
    for (std::size_t i = 0; i < Templates.size(); ++i) {
        const QRegularExpressionMatch match = TemplatePatterns()[i].match(line);
        if (match.hasMatch()) {
            QStringList parts = match.capturedTexts().mid(1);
            for (QString& part : parts)
                part = TranslatedLine(part);
            return WithParts(QCoreApplication::translate("EngineText", Templates[i]), parts);
        }
    }
    return line;
}

// The words of the log list's cells that are translated: the months' names of its dates
// and the units of its sizes.
constexpr std::array CellWords = {
    QT_TRANSLATE_NOOP("LogListCell", "Jan"),   QT_TRANSLATE_NOOP("LogListCell", "Feb"),
    QT_TRANSLATE_NOOP("LogListCell", "Mar"),   QT_TRANSLATE_NOOP("LogListCell", "Apr"),
    QT_TRANSLATE_NOOP("LogListCell", "May"),   QT_TRANSLATE_NOOP("LogListCell", "Jun"),
    QT_TRANSLATE_NOOP("LogListCell", "Jul"),   QT_TRANSLATE_NOOP("LogListCell", "Aug"),
    QT_TRANSLATE_NOOP("LogListCell", "Sep"),   QT_TRANSLATE_NOOP("LogListCell", "Oct"),
    QT_TRANSLATE_NOOP("LogListCell", "Nov"),   QT_TRANSLATE_NOOP("LogListCell", "Dec"),
    QT_TRANSLATE_NOOP("LogListCell", "Bytes"), QT_TRANSLATE_NOOP("LogListCell", "KB"),
    QT_TRANSLATE_NOOP("LogListCell", "MB"),    QT_TRANSLATE_NOOP("LogListCell", "GB"),
};

QString TranslatedCellWord(const QString& word) {
    for (const char* known : CellWords)
        if (word == QLatin1String(known))
            return QCoreApplication::translate("LogListCell", known);
    return word;
}

} // namespace

std::span<const char* const> EngineMessageTemplates() {
    return Templates;
}

QString TranslatedMessage(const std::string& message) {
    // Lines end in LF or CR LF; the ends stay as they are.
    const QStringList lines = FromLocal(message).split(u'\n');
    QStringList shown;
    for (const QString& line : lines) {
        const bool crlf = line.endsWith(u'\r');
        shown << TranslatedLine(crlf ? line.chopped(1) : line) +
                     (crlf ? QStringLiteral("\r") : QString());
    }
    return shown.join(u'\n');
}

QString TranslatedListCell(const std::string& cell) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    const QString text = FromLocal(cell);
    QString shown;
    qsizetype from = 0;
    for (auto found = word.globalMatch(text); found.hasNext();) {
        const QRegularExpressionMatch at = found.next();
        shown += text.mid(from, at.capturedStart() - from) + TranslatedCellWord(at.captured());
        from = at.capturedEnd();
    }
    return shown + text.mid(from);
}
