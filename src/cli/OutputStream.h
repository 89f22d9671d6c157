#pragma once

#include "support/Resultado.h"

#include <QString>

#include <cstdio>
#include <string_view>

class Spool;

// A stream of the batch command's output: a standard stream, or a spool that holds a file's output
// back until its turn. Every write goes on after a failure (the reports still get written), and
// the first failure's reason is kept for the message.
class OutputStream
{
public:
    explicit OutputStream(std::FILE *f) : m_f(f) {}
    explicit OutputStream(Spool &spool) : m_spool(&spool) {}
    void write(std::string_view text);
    void flush();
    void fail(int error);
    // Flushes; fails with the first failure's reason.
    Feito finish();

private:
    std::FILE *m_f = nullptr;
    Spool *m_spool = nullptr;
    int m_error = 0;
};

// Control characters of a name or a value from a file would reach the terminal raw, and a line end
// would forge a line of its own: C0 (line feed included), DEL and C1 written as \xNN; the line
// and paragraph separators and the marks that reorder text on screen as \uNNNN.
QString escapeControls(const QString &text);
// The text, its controls escaped, in UTF-8.
void writeText(OutputStream &out, const QString &text);
// The same and a line end, to a stream of messages whose failures nobody reads.
void writeLine(OutputStream &err, const QString &text);
