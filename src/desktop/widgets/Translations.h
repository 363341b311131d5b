#pragma once
// The windows' texts in the user's language, through Qt's translations: the program's own
// (":/translations/quorvane_<code>.qm", built from resources/translations) and Qt's, for
// the buttons of its standard dialogs, where the system has them. A language is named as
// its language file is ("German", "French"); English, and a language without translations,
// show the texts as written.

#include <QString>

#include <string>

// Installs the translations of `language` in place of those installed before; nothing when
// they are installed already. Windows made after it show their texts in that language; the
// windows open have had their QEvent::LanguageChange when it returns.
void FollowLanguage(const std::string& language);

// The language's name in that language, as a menu lists it ("Deutsch", "Français"); the
// name as it is for English and for a name that is no language Qt knows.
QString LanguageOwnName(const std::string& language);
