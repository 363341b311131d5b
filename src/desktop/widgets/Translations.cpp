#include "desktop/widgets/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <optional>

namespace {

// The language whose English name is `name`, letter case ignored.
std::optional<QLocale::Language> LanguageNamed(const std::string& name) {
    const QString wanted = QString::fromUtf8(name);
    for (int code = QLocale::C + 1; code <= QLocale::LastLanguage; ++code) {
        const auto language = static_cast<QLocale::Language>(code);
        if (QLocale::languageToString(language).compare(wanted, Qt::CaseInsensitive) == 0)
            return language;
    }
    return std::nullopt;
}

struct TInstalled {
    std::optional<std::string> Language;
    std::unique_ptr<QTranslator> Program;
    std::unique_ptr<QTranslator> Qt;
};

TInstalled& Installed() {
    static TInstalled installed;
    return installed;
}

// The translators of `language`, installed; none for English and unknown languages.
void InstallTranslators(TInstalled& installed, const std::string& language) {
    const std::optional<QLocale::Language> known = LanguageNamed(language);
    if (!known || *known == QLocale::English)
        return;
    const QLocale locale(*known);
    auto program = std::make_unique<QTranslator>();
    if (program->load(locale, QStringLiteral("quorvane"), QStringLiteral("_"),
                      QStringLiteral(":/translations"))) {
        QCoreApplication::installTranslator(program.get());
        installed.Program = std::move(program);
    }
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        installed.Qt = std::move(qt);
    }
}

} // namespace

void FollowLanguage(const std::string& language) {
    TInstalled& installed = Installed();
    if (installed.Language == language)
        return;
    installed.Language = language;
    installed.Program.reset(); // a translator removes itself as it is destroyed
    installed.Qt.reset();
    InstallTranslators(installed, language);
    // The windows open now take the change before anything else happens, so that a box
    // opened next does not see it arrive and put its own texts back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

QString LanguageOwnName(const std::string& language) {
    const std::optional<QLocale::Language> known = LanguageNamed(language);
    // English is listed as its file is named; Qt's own name of it is "American English".
    QString name =
        known && *known != QLocale::English ? QLocale(*known).nativeLanguageName() : QString();
    if (name.isEmpty())
        return QString::fromLocal8Bit(language);
    // A menu item begins with a capital, as "Français" does in a French menu.
    name[0] = name[0].toUpper();
    return name;
}
