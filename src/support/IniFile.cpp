/*
 * Holds the file as a list of text lines. load decodes the file and remembers its BOM, its line
 * ends and its encoding, and save writes all three back. findSection and findKey locate lines for
 * value and setValue, which read and edit that list in memory. Nothing reaches the disk until
 * save, which rewrites every line.
 */
#include "IniFile.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "Win1252.h"

namespace {

bool isSectionHeader(const QString &trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// The key of a "key=value" line, empty for any other line.
QString keyOf(const QString &line)
{
    // A line with no '=' or with '=' first ("=x") has no key.
    const qsizetype equals = line.indexOf(u'=');
    return equals <= 0 ? QString() : line.left(equals).trimmed();
}

} // namespace

Feito IniFile::load()
{
    // The old lines are dropped first, so a missing or unreadable file leaves the object empty.
    m_lines.clear();
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return Falha{Falha::Codigo::Sistema, QStringLiteral("Não foi possível ler %1: %2").arg(m_path, file.errorString()),
                     {}, 0};
    QByteArray bytes = file.readAll();
    // The BOM is cut off before decoding and put back by save.
    m_bom = bytes.startsWith("\xEF\xBB\xBF");
    if (m_bom)
        bytes.remove(0, 3);
    // One CRLF anywhere makes save end every line with CRLF.
    m_crlf = bytes.contains("\r\n");
    // An INI written by older tools may be Windows-1252: read it as such rather than lose its accents,
    // and write it back in the same form.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // The whole buffer is decoded first; any invalid UTF-8 sequence switches the entire file to
    // Windows-1252, for reading and for writing.
    m_win1252 = utf8.hasError();
    if (m_win1252)
        text = Win1252::toUnicode(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", loses the empty last piece and ends as "a" and
    // "b".
    m_lines = text.split(u'\n');
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty())
        m_lines.removeLast(); // the final line end
    for (QString &line : m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return {};
}

IniFile::Span IniFile::findSection(const QString &section) const
{
    Span span;
    const QString header = u'[' + section + u']';
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        // Only the first header that matches counts; the section ends at the next header.
        if (span.header < 0) {
            if (trimmed.compare(header, Qt::CaseInsensitive) == 0)
                span = {i, i + 1};
        } else if (isSectionHeader(trimmed)) {
            break;
        } else if (!trimmed.isEmpty()) {
            // end moves only past non-blank lines, so keys added later go before any blank lines
            // that trail the section: with "[A]", "x=1", "", "[B]" the span is header 0, end 2.
            span.end = i + 1;
        }
    }
    return span;
}

qsizetype IniFile::findKey(const Span &span, const QString &key) const
{
    if (span.header < 0)
        return -1;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const QString line = m_lines.at(i).trimmed();
        // Lines starting with ';' are comments and never match a key.
        if (!line.startsWith(u';') && keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype line = findKey(findSection(section), key);
    if (line < 0)
        return std::nullopt;
    const QString &text = m_lines.at(line);
    // The value is everything after the first '=', trimmed; "k = a=b" reads as "a=b".
    return text.mid(text.indexOf(u'=') + 1).trimmed();
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // A written line has no spaces around '=', whatever the old line had.
    const QString line = key + u'=' + value;
    const Span span = findSection(section);
    const qsizetype existing = findKey(span, key);
    if (existing >= 0) {
        m_lines[existing] = line;
    } else if (span.header >= 0) {
        // In an empty section end is the line after the header, so the key goes straight under it.
        m_lines.insert(span.end, line);
    } else {
        // A blank line separates a new section from the text above it, unless the file is empty or
        // already ends in a blank line.
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
    }
}

Feito IniFile::save() const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return Falha{Falha::Codigo::Sistema, QStringLiteral("Não foi possível criar a pasta %1").arg(folder), {}, 0};
    QByteArray bytes = m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    const QByteArray lineEnd = m_crlf ? QByteArray("\r\n") : QByteArray("\n");
    for (const QString &line : m_lines)
        bytes += (m_win1252 ? Win1252::fromUnicode(line) : line.toUtf8()) + lineEnd;
    QSaveFile file(m_path);
    // A short write counts as a failure, and QSaveFile leaves the old file in place when commit is
    // never reached.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Falha{Falha::Codigo::Sistema, QStringLiteral("Não foi possível gravar %1: %2").arg(m_path, file.errorString()),
                     {}, 0};
    return {};
}
