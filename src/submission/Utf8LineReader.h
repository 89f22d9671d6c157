#pragma once

#include "support/Resultado.h"

#include <QIODevice>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads a file as strict UTF-8 and hands out its lines, each already converted to
// Windows-1252 (one byte per character; '?' for a character the code page cannot hold), or
// as stored when the sink asks for UTF-8.
// One pass, one reused buffer: memory stays flat whatever the file's size.
class Utf8LineReader
{
public:
    static constexpr std::size_t kChunkSize = 256 * 1024;

    class Sink
    {
    public:
        virtual ~Sink() = default;
        // Every byte of the file, in order (the signature hashes them). readDeviceBeside calls it
        // on a helper thread, beside line and chunkDone: the sink keeps what it touches apart.
        virtual void bytes(const char *data, std::size_t size) { (void)data, (void)size; }
        // One line, without its line end; the view is valid during the call only. It holds at
        // least the first keepColumns characters; columns is the line's whole length.
        virtual void line(std::string_view win1252, std::int64_t columns) = 0;
        // Just before each line: the file offset of its first byte (past a byte-order mark, past
        // the whole CR LF that ended the line before), for a reader that seeks back to it later.
        virtual void lineStart(std::int64_t offset) { (void)offset; }
        // After the lines of each chunk, on the thread that gets the lines: size is the chunk's
        // bytes read. False ends the reading at once (Falha::Codigo::Cancelada).
        virtual bool chunkDone(std::size_t size) { (void)size; return true; }
        // True: lines come in UTF-8 exactly as stored (checked all the same), for a view that
        // must show every character; columns still counts characters, and keepColumns bytes.
        virtual bool keepsUtf8() const { return false; }
    };

    struct Result
    {
        // Fails with Conteudo (not UTF-8), Cancelada (Sink::chunkDone said stop), or the open's or
        // the read's Falha (Ausente, NaoRegular, Sistema, Alterado).
        Feito outcome;
        std::int64_t lines = 0;
        std::int64_t errorOffset = -1; // file offset of the first invalid byte (not UTF-8)
        // Not UTF-8: where the broken character starts (its first byte), as a file offset and
        // as a 1-based line and column (characters) of the text.
        std::int64_t errorStart = -1;
        std::int64_t errorLine = 0;
        std::int64_t errorColumn = 0;
    };

    // After an invalid sequence no further line is handed out, but the remaining bytes still
    // reach Sink::bytes, so a refused file is hashed whole. A read error stops at once.
    // Characters past keepColumns need not be kept: a line without end costs no memory.
    // Only ordinary files are read (InputFile); one that changes while read is a ReadError.
    static Result readFile(const QString &path, Sink &sink, std::size_t keepColumns = SIZE_MAX);
    // The same over an open device, in chunks of the given size (tests and fuzzing use small ones).
    static Result readDevice(QIODevice &device, Sink &sink, std::size_t keepColumns = SIZE_MAX,
                             std::size_t chunkSize = kChunkSize);
    // The same through a ChunkPipeline: the reading and the decoding on one helper thread, Sink::bytes
    // on another, a few chunks ahead of the caller; Sink::line and Sink::chunkDone on the caller's
    // thread. Lines, verdict and bytes are those of readDevice; without threads to be had, it is
    // readDevice. An exception of a helper is thrown again here.
    static Result readDeviceBeside(QIODevice &device, Sink &sink, std::size_t keepColumns = SIZE_MAX,
                                   std::size_t chunkSize = kChunkSize);
    // "The file changed while it was read" (Portuguese), with the path.
    static QString changedMessage(const QString &path);

};
