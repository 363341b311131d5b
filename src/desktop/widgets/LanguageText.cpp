/*
 * Turns language-file bytes into a QString, trying the character set's code page first.
 */
#include "desktop/widgets/LanguageText.h"

#include "core/LanguageFiles.h"

#include <QStringDecoder>

QString FromLanguageCharset(const std::string& text, std::int32_t charset) {
    const std::string codePage = CharsetCodePage(charset);
    if (!codePage.empty()) {
        QStringDecoder decoder(codePage.c_str());
        // An unknown code page gives an invalid decoder and falls through to the local encoding.
        if (decoder.isValid())
            return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
    }
    return QString::fromLocal8Bit(text);
}
