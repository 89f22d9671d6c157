/*
 * Converts whole texts between Windows-1252 bytes and UTF-16 with the header's per-character
 * mappings, one code unit per byte in and one byte per code point out.
 */
#include "Win1252.h"

namespace Win1252 {

QString toUnicode(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (char c : bytes)
        *out++ = QChar(toUnicode(static_cast<unsigned char>(c)));
    return text;
}

QByteArray fromUnicode(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i].unicode();
        // A lone surrogate stays unpaired and gets the substitute byte.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const int byte = fromUnicode(codePoint);
        bytes.append(byte < 0 ? kSubstitute : char(byte));
    }
    return bytes;
}

} // namespace Win1252
