#pragma once

#include "Resultado.h"

#include <QList>
#include <QString>

#include <optional>

// A Windows-style INI file edited in place: sections and keys match without regard to case,
// every other line (comments, blank lines, unknown sections) is kept as it was. UTF-8, or
// Windows-1252 for a file that is not valid UTF-8.
class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    // A missing file reads as empty; fails only when it exists and cannot be read.
    Feito load();
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Replaces the key's value, or adds the key at the end of its section (the section at the
    // end of the file when it is missing).
    void setValue(const QString &section, const QString &key, const QString &value);
    // Writes the whole file through a temporary file, so a failure leaves the old one intact.
    Feito save() const;

private:
    struct Span
    {
        qsizetype header = -1; // line of "[section]", -1 when missing
        qsizetype end = 0;     // one past the section's last non-blank line
    };
    Span findSection(const QString &section) const;
    qsizetype findKey(const Span &span, const QString &key) const;

    QString m_path;
    QList<QString> m_lines;
    bool m_crlf = false;
    bool m_bom = false;
    bool m_win1252 = false; // not valid UTF-8: kept in the single-byte code page
};
