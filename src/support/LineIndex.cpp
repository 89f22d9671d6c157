/*
 * Keeps the byte offset where each line starts. add appends starts in increasing order, and finish
 * records the file's stamp. start rebuilds a 64-bit offset from the low 32 bits in the blocks and
 * the high bits counted from m_wraps. read reopens the file, refuses it if the stamp differs, and
 * reads the bytes from start(i) to next(i).
 */
#include "LineIndex.h"

#include <algorithm>

namespace {

// The file was there when it was loaded: a missing one has gone since.
Falha falhaDeAbertura(const QString &path, Falha falha)
{
    // A missing file gets a message saying it has gone since loading; other failures keep their
    // own message.
    if (falha.codigo == Falha::Codigo::Ausente)
        falha.mensagem = QStringLiteral("O arquivo %1 não existe mais.").arg(path);
    return falha;
}

Falha falhaAlterado(const QString &path)
{
    return {Falha::Codigo::Alterado, changedOnDiskMessage(path), {}, 0};
}

} // namespace

QString changedOnDiskMessage(const QString &path)
{
    return QStringLiteral("O arquivo %1 mudou no disco depois de carregado. Nada foi alterado nem gravado; "
                          "abra-o de novo (F8) para corrigi-lo.")
        .arg(path);
}

std::size_t LineIndex::lineEndLength(std::string_view bytes)
{
    // "ab\r\n" gives 2, "ab\r" or "ab\n" gives 1, and "ab" gives 0.
    if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n")
        return 2;
    if (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n'))
        return 1;
    return 0;
}

void LineIndex::add(std::int64_t byte)
{
    Q_ASSERT(byte >= 0);
    // Each 4 GiB boundary this start has passed records the current count as the first line beyond
    // it. A line that jumps several boundaries records the same count for each, and this only
    // holds when starts arrive in increasing order.
    const auto high = std::size_t(std::uint64_t(byte) >> 32);
    while (m_wraps.size() < high)
        m_wraps.push_back(m_count);
    // A new block of 65536 entries is allocated whenever the count reaches a multiple of the block
    // size.
    if (m_count % kBlock == 0)
        m_blocks.push_back(std::make_unique_for_overwrite<std::uint32_t[]>(kBlock));
    m_blocks.back()[m_count % kBlock] = std::uint32_t(std::uint64_t(byte));
    ++m_count;
}

void LineIndex::finish(const InputFile::Stamp &stamp)
{
    m_stamp = stamp;
}

void LineIndex::clear()
{
    m_blocks.clear();
    // shrink_to_fit hands the memory back rather than keeping it for the next load.
    m_blocks.shrink_to_fit();
    m_wraps.clear();
    m_wraps.shrink_to_fit();
    m_count = 0;
    m_stamp = {};
}

std::int64_t LineIndex::start(std::size_t i) const
{
    Q_ASSERT(i < m_count);
    const auto high = std::uint64_t(std::upper_bound(m_wraps.begin(), m_wraps.end(), i) - m_wraps.begin());
    return std::int64_t(high << 32 | m_blocks[i >> kBlockBits][i % kBlock]);
}

Resultado<std::string> LineIndex::read(const QString &path, std::size_t i) const
{
    InputFile file(path);
    if (Feito aberto = file.openForReading(); !aberto)
        return falhaDeAbertura(path, std::move(aberto).falha());
    // Any difference in device, inode, size or times refuses the read before any byte is taken.
    if (!(file.stamp() == m_stamp))
        return falhaAlterado(path);
    const std::int64_t from = start(i);
    // The length runs to the next line's start, so it includes the line end, which is cut after
    // reading.
    std::string line(std::size_t(next(i) - from), '\0');
    // A short read fails just like a failed seek.
    if (!file.seek(from) || file.read(line.data(), qint64(line.size())) != qint64(line.size()))
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()),
                     {},
                     0};
    line.resize(line.size() - lineEndLength(line));
    return line;
}
