#include "Utf8LineReader.h"

#include "support/InputFile.h"
#include "support/os/Memory.h"
#include "support/ChunkPipeline.h"
#include "support/Win1252.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// First byte in [p, end) that needs attention: a line end, or the start of a multi-byte
// character. Everything before it is plain ASCII, which is also Windows-1252.
inline const unsigned char *findSpecial(const unsigned char *p, const unsigned char *end)
{
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + std::countr_zero(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && *p < 0x80 && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// Windows-1252 byte of every code point below U+0800; 0 marks one the code page cannot hold
// (U+0000 is only ever written as one byte, so 0 never names a real two-byte character).
constexpr std::array<unsigned char, 0x800> makeTwoByteTable()
{
    std::array<unsigned char, 0x800> table{};
    for (char32_t cp = 0x80; cp < 0x800; ++cp) {
        const int byte = Win1252::fromUnicode(cp);
        table[cp] = byte < 0 ? 0 : static_cast<unsigned char>(byte);
    }
    return table;
}
constexpr auto kTwoByte = makeTwoByteTable();

// Number of bytes of the sequence a lead byte starts, 0 for a byte that cannot start one
// (continuation bytes, the overlong leads C0 and C1, and F5-FF).
constexpr std::array<unsigned char, 256> makeSequenceLength()
{
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 0x80; ++b)
        table[b] = 1;
    for (int b = 0xC2; b <= 0xDF; ++b)
        table[b] = 2;
    for (int b = 0xE0; b <= 0xEF; ++b)
        table[b] = 3;
    for (int b = 0xF0; b <= 0xF4; ++b)
        table[b] = 4;
    return table;
}
constexpr auto kSequenceLength = makeSequenceLength();

class Decoder
{
public:
    Decoder(Utf8LineReader::Sink &sink, std::size_t keepColumns)
        : m_sink(sink), m_keep(keepColumns), m_utf8(sink.keepsUtf8())
    {
        m_line.reserve(512);
    }

    // Decodes [p, end). A sequence cut by the end of the chunk is left undecoded; the count of
    // bytes consumed is returned, or -1 on an invalid sequence (m_errorOffset then tells where).
    std::int64_t decode(const unsigned char *p, const unsigned char *end, bool atEof, std::int64_t base);

    void finish()
    {
        if (m_columns != 0)
            emitLine();
    }

    std::int64_t lines() const { return m_lines; }
    std::int64_t errorOffset() const { return m_errorOffset; }
    std::int64_t errorStart() const { return m_errorStart; }
    // The line and the column where the broken character starts, both from 1.
    std::int64_t errorLine() const { return m_lines + 1; }
    std::int64_t errorColumn() const { return m_columns + 1; }
    bool truncated() const { return m_truncated; }

private:
    void emitLine()
    {
        m_sink.lineStart(m_lineStart);
        m_sink.line(m_line, m_columns);
        m_line.clear();
        m_columns = 0;
        ++m_lines;
    }
    void emitLine(std::string_view inPlace)
    {
        m_sink.lineStart(m_lineStart);
        m_sink.line(inPlace, std::int64_t(inPlace.size()));
        ++m_lines;
    }
    void append(const unsigned char *bytes, std::size_t count)
    {
        m_columns += std::int64_t(count);
        const std::size_t room = m_keep > m_line.size() ? m_keep - m_line.size() : 0;
        m_line.append(reinterpret_cast<const char *>(bytes), count < room ? count : room);
    }
    // One character of several bytes, kept as stored.
    void appendSequence(const unsigned char *bytes, int length)
    {
        ++m_columns;
        if (m_line.size() < m_keep)
            m_line.append(reinterpret_cast<const char *>(bytes), std::size_t(length));
    }
    void append(char c)
    {
        ++m_columns;
        if (m_line.size() < m_keep)
            m_line.push_back(c);
    }

    Utf8LineReader::Sink &m_sink;
    std::size_t m_keep;
    bool m_utf8;
    std::string m_line;
    std::int64_t m_columns = 0; // of the line being read, kept or not
    std::int64_t m_lines = 0;
    std::int64_t m_lineStart = -1; // file offset of the line being read
    std::int64_t m_errorOffset = -1;
    std::int64_t m_errorStart = -1;
    bool m_truncated = false;
    bool m_afterCR = false;
};

std::int64_t Decoder::decode(const unsigned char *p, const unsigned char *end, bool atEof, std::int64_t base)
{
    const unsigned char *const begin = p;
    if (m_lineStart < 0)
        m_lineStart = base; // the first line: after the byte-order mark
    // Every line end moves the next line's start past it: a CR, and the LF of a CR LF too.
    const auto nextLineAfter = [&](const unsigned char *lineEnd) { m_lineStart = base + (lineEnd - begin) + 1; };
    while (p < end) {
        const unsigned char *run = p;
        p = findSpecial(p, end);
        if (p != run) {
            // A whole line of plain ASCII is handed out in place, without a copy.
            if (m_columns == 0 && p < end && (*p == '\r' || *p == '\n')) {
                emitLine(std::string_view(reinterpret_cast<const char *>(run), std::size_t(p - run)));
                m_afterCR = *p == '\r';
                nextLineAfter(p);
                ++p;
                continue;
            }
            append(run, std::size_t(p - run));
            m_afterCR = false;
            if (p == end)
                break;
        }

        const unsigned char b = *p;
        if (b < 0x80) {
            if (b == '\r') {
                emitLine();
                m_afterCR = true;
                nextLineAfter(p);
            } else if (b == '\n') {
                if (!m_afterCR)
                    emitLine();
                m_afterCR = false;
                nextLineAfter(p);
            } else {
                append(char(b));
                m_afterCR = false;
            }
            ++p;
            continue;
        }

        const int length = kSequenceLength[b];
        if (length == 0) {
            m_errorOffset = m_errorStart = base + (p - begin);
            return -1;
        }
        const std::ptrdiff_t available = end - p;
        // The second byte of E0, ED, F0 and F4 has a narrower range (overlongs, surrogates, > U+10FFFF).
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
        else if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
        for (int i = 1; i < length; ++i) {
            if (i >= available) {
                if (!atEof)
                    return p - begin; // finish it with the next chunk
                m_truncated = true;
                m_errorOffset = m_errorStart = base + (p - begin);
                return -1;
            }
            const unsigned char c = p[i];
            const bool ok = (i == 1) ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
            if (!ok) {
                m_errorStart = base + (p - begin);
                m_errorOffset = m_errorStart + i;
                return -1;
            }
        }
        if (m_utf8) {
            appendSequence(p, length);
            m_afterCR = false;
            p += length;
            continue;
        }
        char out = Win1252::kSubstitute;
        if (length == 2) {
            const char32_t cp = (char32_t(b & 0x1F) << 6) | (p[1] & 0x3F);
            if (kTwoByte[cp] != 0)
                out = char(kTwoByte[cp]);
        } else if (length == 3) {
            const char32_t cp = (char32_t(b & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            const int byte = Win1252::fromUnicode(cp);
            if (byte >= 0)
                out = char(byte);
        } // four-byte characters lie above U+FFFF: one substitute, one column
        append(out);
        m_afterCR = false;
        p += length;
    }
    return p - begin;
}

// Names the file when the device knows its path: the message goes to the log as it is.
QString invalidMessage(const Decoder &decoder, const QString &path)
{
    const QString arquivo = path.isEmpty() ? QStringLiteral("do arquivo") : QStringLiteral("do arquivo ") + path;
    // The offset (from 0) of the broken character's first byte, as every refusal numbers it.
    const QString deslocamento = QString::number(decoder.errorStart());
    if (decoder.truncated())
        return QStringLiteral("Sequência UTF-8 incompleta no fim ") + arquivo + QStringLiteral(" (deslocamento ") +
               deslocamento + QStringLiteral(").");
    return QStringLiteral("Sequência UTF-8 inválida no deslocamento ") + deslocamento + u' ' + arquivo + u'.';
}

// Where the device's name comes from, for the messages: a device opened from a descriptor
// carries its path as its object name.
QString pathOf(const QIODevice &file)
{
    const auto *named = qobject_cast<const QFileDevice *>(&file);
    return named && !named->fileName().isEmpty() ? named->fileName() : file.objectName();
}

// The reading and the decoding of one device, a chunk at a time: the loop of readDevice and the
// source stage of readDeviceBeside. A chunk starts with the unfinished tail of the one before (a
// cut character, or the first bytes while a byte-order mark may still come: three bytes at most,
// kept here), then the bytes read; its lines go to the decoder's sink as they are found.
class ChunkReading
{
public:
    struct Chunk
    {
        std::size_t carried = 0; // the tail in front
        std::size_t fresh = 0;   // bytes read this time, after the tail: what the signature takes
        bool last = false;       // the end of the file, or a read error
    };

    ChunkReading(QIODevice &file, Utf8LineReader::Sink &lines, std::size_t keepColumns, std::size_t chunkSize)
        : m_file(file), m_decoder(lines, keepColumns), m_chunkSize(chunkSize), m_path(pathOf(file))
    {
        Q_ASSERT(chunkSize >= 4); // room for the longest sequence
    }

    // Reads into buffer (chunkSize bytes) and decodes what it can.
    Chunk next(unsigned char *buffer);
    bool failed() const { return !m_result.outcome && m_result.outcome.falha().codigo != Falha::Codigo::Conteudo; }
    const Utf8LineReader::Result &result() const { return m_result; }

private:
    void keep(const unsigned char *p, const unsigned char *end)
    {
        m_carried = std::size_t(end - p);
        Q_ASSERT(m_carried < m_tail.size());
        std::memcpy(m_tail.data(), p, m_carried);
    }

    QIODevice &m_file;
    Decoder m_decoder;
    std::size_t m_chunkSize;
    QString m_path;
    Utf8LineReader::Result m_result;
    std::array<unsigned char, 4> m_tail{};
    std::size_t m_carried = 0;
    std::int64_t m_consumed = 0; // file offset of the next chunk's first byte
    bool m_first = true;
    bool m_valid = true;
};

ChunkReading::Chunk ChunkReading::next(unsigned char *buffer)
{
    Chunk chunk;
    chunk.carried = m_carried;
    std::memcpy(buffer, m_tail.data(), m_carried);
    const qint64 got = m_file.read(reinterpret_cast<char *>(buffer) + m_carried, qint64(m_chunkSize - m_carried));
    if (got < 0) {
        m_result.outcome = Falha{Falha::Codigo::Sistema,
                                 QStringLiteral("Erro ao ler o arquivo %1: %2").arg(m_path, m_file.errorString()), {}, 0};
        m_result.lines = 0;
        chunk.last = true;
        return chunk;
    }
    chunk.fresh = std::size_t(got);
    const bool atEof = got == 0;
    chunk.last = atEof;
    if (!m_valid)
        return chunk; // the bytes still go to the signature
    const unsigned char *p = buffer;
    const unsigned char *end = p + m_carried + std::size_t(got);
    if (m_first && (end - p >= 3 || atEof)) {
        m_first = false;
        if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            p += 3; // byte-order mark: not part of the first line
    }
    if (m_first) { // fewer than three bytes so far: wait for more before judging the mark
        keep(p, end);
        return chunk;
    }
    const std::int64_t base = m_consumed + (p - buffer);
    const std::int64_t used = m_decoder.decode(p, end, atEof, base);
    if (used < 0) {
        m_valid = false;
        m_result.outcome = Falha{Falha::Codigo::Conteudo, invalidMessage(m_decoder, m_path), {}, 0};
        m_result.errorOffset = m_decoder.errorOffset();
        m_result.errorStart = m_decoder.errorStart();
        m_result.errorLine = m_decoder.errorLine();
        m_result.errorColumn = m_decoder.errorColumn();
        m_carried = 0;
        m_consumed += end - buffer;
        return chunk;
    }
    p += used;
    m_consumed += p - buffer;
    keep(p, end);
    if (atEof) {
        m_decoder.finish();
        m_result.lines = m_decoder.lines();
    }
    return chunk;
}

// The lines of one chunk, back to back, on their way from the decoding thread to the caller's.
struct LineBatch
{
    std::string text;
    struct Line
    {
        std::size_t end; // in text
        std::int64_t columns;
        std::int64_t start; // in the file
    };
    std::vector<Line> lines;
};

// The decoding stage's sink: the lines go into the batch of the slot being filled.
class BatchingSink final : public Utf8LineReader::Sink
{
public:
    explicit BatchingSink(bool utf8) : m_utf8(utf8) {}
    void fill(LineBatch &batch)
    {
        batch.text.clear();
        batch.lines.clear();
        m_batch = &batch;
    }
    void lineStart(std::int64_t offset) override { m_start = offset; }
    void line(std::string_view text, std::int64_t columns) override
    {
        m_batch->text.append(text);
        m_batch->lines.push_back({m_batch->text.size(), columns, m_start});
    }
    bool keepsUtf8() const override { return m_utf8; }

private:
    LineBatch *m_batch = nullptr;
    std::int64_t m_start = 0;
    bool m_utf8;
};

// One slot of the reading pipeline: the chunk's bytes as read, and its lines as decoded.
struct ChunkSlot
{
    std::unique_ptr<unsigned char[]> bytes;
    ChunkReading::Chunk read;
    LineBatch lines;
};

// Slots in the ring: the decoding and the hashing can run a few chunks ahead of the caller.
constexpr std::size_t kSlots = 4;

// How far ahead of the line at hand the caller's thread fetches a batch (bytes).
constexpr std::size_t kAhead = 2048;

Utf8LineReader::Result stoppedResult()
{
    Utf8LineReader::Result stopped;
    stopped.outcome = Falha{Falha::Codigo::Cancelada, {}, {}, 0};
    return stopped;
}

} // namespace

Utf8LineReader::Result Utf8LineReader::readDeviceBeside(QIODevice &device, Sink &sink, std::size_t keepColumns,
                                                        std::size_t chunkSize)
{
    // Declared before the pipeline: its threads use them until it is joined.
    BatchingSink batching(sink.keepsUtf8());
    ChunkReading reading(device, batching, keepColumns, chunkSize);
    ChunkPipeline<ChunkSlot> pipeline(kSlots);
    const std::size_t decoding = pipeline.source([&](ChunkSlot &slot) {
        if (!slot.bytes)
            slot.bytes = std::make_unique<unsigned char[]>(chunkSize);
        batching.fill(slot.lines);
        slot.read = reading.next(slot.bytes.get());
        return slot.read.last ? ChunkPipelineCore::Fill::Last : ChunkPipelineCore::Fill::More;
    });
    pipeline.stage(decoding, [&sink](const ChunkSlot &slot) {
        sink.bytes(reinterpret_cast<const char *>(slot.bytes.get()) + slot.read.carried, slot.read.fresh);
    });
    pipeline.consumer(decoding);
    if (!pipeline.start())
        return readDevice(device, sink, keepColumns, chunkSize);

    bool cancelled = false;
    while (const ChunkSlot *slot = pipeline.take()) {
        // The batch was written on another processor: fetching a little ahead hides the move.
        const std::string_view text(slot->lines.text);
        for (std::size_t at = 0; at < std::min(kAhead, text.size()); at += 64)
            Os::prefetch(text.data() + at);
        std::size_t begin = 0;
        for (const auto &[end, columns, start] : slot->lines.lines) {
            for (std::size_t at = begin + kAhead; at < end + kAhead && at < text.size(); at += 64)
                Os::prefetch(text.data() + at);
            sink.lineStart(start);
            sink.line(text.substr(begin, end - begin), columns);
            begin = end;
        }
        const std::size_t fresh = slot->read.fresh;
        pipeline.release();
        if (!sink.chunkDone(fresh)) {
            pipeline.cancel();
            cancelled = true;
            break;
        }
    }
    pipeline.join();
    return cancelled ? stoppedResult() : reading.result();
}

Utf8LineReader::Result Utf8LineReader::readFile(const QString &path, Sink &sink, std::size_t keepColumns)
{
    InputFile file(path);
    Result result;
    if (Feito aberto = file.openForReading(); !aberto) {
        result.outcome = std::move(aberto);
        return result;
    }
    result = readDevice(file, sink, keepColumns);
    const bool leu = result.outcome || result.outcome.falha().codigo == Falha::Codigo::Conteudo;
    if (leu && file.changedSinceOpen()) {
        result.outcome = Falha{Falha::Codigo::Alterado, changedMessage(path), {}, 0};
        result.lines = 0;
    }
    return result;
}

QString Utf8LineReader::changedMessage(const QString &path)
{
    return QStringLiteral("O arquivo %1 mudou enquanto era lido e foi recusado; carregue-o de novo quando estiver "
                          "completo.")
        .arg(path);
}

Utf8LineReader::Result Utf8LineReader::readDevice(QIODevice &file, Sink &sink, std::size_t keepColumns,
                                                  std::size_t chunkSize)
{
    ChunkReading reading(file, sink, keepColumns, chunkSize);
    const auto buffer = std::make_unique<unsigned char[]>(chunkSize);
    for (;;) {
        const ChunkReading::Chunk chunk = reading.next(buffer.get());
        if (reading.failed())
            break;
        sink.bytes(reinterpret_cast<const char *>(buffer.get()) + chunk.carried, chunk.fresh);
        if (!sink.chunkDone(chunk.fresh))
            return stoppedResult();
        if (chunk.last)
            break;
    }
    return reading.result();
}
