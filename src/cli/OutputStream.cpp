/*
 * Writes text either to a C stream or to a spool, and keeps only the first failure's error code,
 * so later writes still go ahead. finish flushes and turns that code into a Falha. Before text is
 * converted to UTF-8, the free functions escape control characters and the characters that reorder
 * text on screen.
 */
#include "OutputStream.h"

#include "Spool.h"

#include "support/os/Files.h"

#include <cerrno>
#include <string>

void OutputStream::write(std::string_view text)
{
    if (text.empty())
        return;
    if (m_spool) {
        // The spool's Falha carries its own error code; fail records it only when no earlier
        // failure was recorded.
        if (const Feito guardado = m_spool->append(text); !guardado)
            fail(guardado.falha().erroSistema);
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), m_f) != text.size())
        fail(errno);
}

void OutputStream::flush()
{
    if (m_f && std::fflush(m_f) != 0)
        fail(errno);
}

void OutputStream::fail(int error)
{
    // A failure reported with errno 0 is recorded as EIO, so a nonzero m_error always marks a
    // failure.
    if (m_error == 0)
        m_error = error == 0 ? EIO : error;
}

Feito OutputStream::finish()
{
    flush();
    // ferror reports an error flag set by any earlier operation on the stream.
    if (m_f && std::ferror(m_f))
        fail(errno);
    if (m_error != 0)
        return Falha{Falha::Codigo::Sistema, Os::errorText(m_error), {}, m_error};
    return {};
}

QString escapeControls(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Example: a tab (0x09) is written as \x09 and 0x85 as \x85; every character in these
        // ranges fits in two hex digits.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            clean += QStringLiteral("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else if (u == 0x2028 || u == 0x2029 || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                 (u >= 0x2066 && u <= 0x2069))
            clean += QStringLiteral("\\u") + QString::number(u, 16).toUpper();
        else
            clean += c;
    }
    return clean;
}

void writeText(OutputStream &out, const QString &text) { out.write(escapeControls(text).toStdString()); }

void writeLine(OutputStream &err, const QString &text)
{
    err.write(escapeControls(text).toStdString() + '\n');
}
