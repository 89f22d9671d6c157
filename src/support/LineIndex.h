#pragma once

#include "support/InputFile.h"
#include "support/Resultado.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Where each line of a text file starts, found in one pass over its bytes: CR, LF and CR LF end a
// line, as the submission reader reads them, and a byte-order mark at the start belongs to no
// line. Built only when a line must be reached directly (the first edit of a loaded file): a
// million lines cost 8 MB. The file must still be the one stamped when it was loaded; a line is
// read again from the disk each time, so the index holds no text.
class LineIndex
{
public:
    // Indexes the file at path, which must carry the stamp given (else Falha::Alterado).
    static Resultado<LineIndex> build(const QString &path, const InputFile::Stamp &expected);

    std::size_t size() const { return m_starts.size(); }
    // The byte offset where line i starts.
    std::int64_t start(std::size_t i) const { return m_starts[i]; }
    // Where line i's bytes end, its line end included (the next line's start, or the file's end).
    std::int64_t next(std::size_t i) const { return i + 1 < m_starts.size() ? m_starts[i + 1] : m_size; }
    std::int64_t fileSize() const { return m_size; }
    const InputFile::Stamp &stamp() const { return m_stamp; }

    // Line i without its line end, read from the file, which must still carry the stamp.
    Resultado<std::string> read(const QString &path, std::size_t i) const;

    // The bytes of a line's end at the end of text: "\r\n", "\r", "\n" or nothing.
    static std::size_t lineEndLength(std::string_view bytes);

private:
    std::vector<std::int64_t> m_starts;
    std::int64_t m_size = 0;
    InputFile::Stamp m_stamp;
};

// "O arquivo ... mudou no disco depois de carregado" with the path and what to do: load it again.
QString changedOnDiskMessage(const QString &path);
