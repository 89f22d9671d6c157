#include "JsonSaida.h"

#include "support/Win1252.h"

namespace {

void appendEscaped(std::string &out, char32_t c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    // C1 controls too: some terminals act on them even as UTF-8.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        static const char hex[] = "0123456789abcdef";
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    } else if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        // Two bytes for U+0080 to U+07FF: é (0xE9) gives 0xC3 then 0xA9.
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        // Four bytes for code points above U+FFFF, which only a joined surrogate pair can produce.
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

namespace Json {

void appendString(std::string &out, const QString &text)
{
    out.push_back('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A high surrogate followed by a low one is one code point; the index skips the pair's
        // second unit.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (text[i].isSurrogate()) {
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        appendEscaped(out, c);
    }
    out.push_back('"');
}

void appendWin1252String(std::string &out, std::string_view bytes)
{
    out.push_back('"');
    for (char b : bytes)
        appendEscaped(out, Win1252::toUnicode(static_cast<unsigned char>(b)));
    out.push_back('"');
}

} // namespace Json
