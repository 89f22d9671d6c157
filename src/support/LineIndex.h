#pragma once

#include "support/InputFile.h"
#include "support/Resultado.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where each line of a text file starts, as the submission reader found the lines while it read
// the file (the load hands every start over): an edit then reaches a line directly, without a
// second pass. Packed: 4 bytes a line (a million lines cost 4 MB), the low 32 bits of each start
// in fixed blocks, so that adding one never moves the others, and apart, the few lines where the
// high bits grow (a file past 4 GiB). A line is read again from the disk each time, so the index
// holds no text; the file must still carry the stamp it had when it was read.
class LineIndex
{
public:
    // The next line starts at byte (after the previous line's start).
    void add(std::int64_t byte);
    // Every line is in: the file as it was read (the stamp's size is where the last line ends).
    void finish(const InputFile::Stamp &stamp);
    void clear();

    std::size_t size() const { return m_count; }
    // The byte offset where line i starts.
    std::int64_t start(std::size_t i) const;
    // Where line i's bytes end, its line end included (the next line's start, or the file's end).
    std::int64_t next(std::size_t i) const { return i + 1 < m_count ? start(i + 1) : m_stamp.size; }
    std::int64_t fileSize() const { return m_stamp.size; }
    const InputFile::Stamp &stamp() const { return m_stamp; }

    // Line i without its line end, read from the file, which must still carry the stamp.
    Resultado<std::string> read(const QString &path, std::size_t i) const;

    // The bytes of a line's end at the end of text: "\r\n", "\r", "\n" or nothing.
    static std::size_t lineEndLength(std::string_view bytes);

private:
    static constexpr int kBlockBits = 16;
    static constexpr std::size_t kBlock = std::size_t(1) << kBlockBits;

    std::vector<std::unique_ptr<std::uint32_t[]>> m_blocks;
    std::vector<std::size_t> m_wraps; // m_wraps[k]: the first line that starts at (k + 1) << 32 or later
    std::size_t m_count = 0;
    InputFile::Stamp m_stamp;
};

// "O arquivo ... mudou no disco depois de carregado" with the path and what to do: load it again.
QString changedOnDiskMessage(const QString &path);
