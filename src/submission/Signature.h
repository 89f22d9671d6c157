#pragma once

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// SHA-1 (OpenSSL) fed in pieces, so a file can be digested while it is streamed once.
class TSha1
{
public:
    TSha1();
    ~TSha1();
    TSha1(const TSha1 &) = delete;
    TSha1 &operator=(const TSha1 &) = delete;

    void update(const void *data, std::size_t size);
    // 40 lower-case hexadecimal digits; ends the digest (later calls give the same text).
    // Empty if the digest library failed.
    QString hexDigest();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    QString m_hex;
    bool m_ok = false;
};

// SHA-1 on a helper thread, over bytes read into a small ring of buffers that it lends: each
// chunk is hashed where it was read, without a copy, while the caller goes on decoding it.
// Memory stays at the ring's size whatever the file's. Used from one thread at a time.
class TThreadedSha1
{
public:
    explicit TThreadedSha1(std::size_t bufferSize, int buffers = 4);
    ~TThreadedSha1(); // stops the helper; bytes not yet hashed are dropped
    TThreadedSha1(const TThreadedSha1 &) = delete;
    TThreadedSha1 &operator=(const TThreadedSha1 &) = delete;

    // A buffer of bufferSize bytes to read into. The one given before stays the caller's until
    // the next call (an unfinished tail may be copied out of it); older ones go back to the ring
    // once hashed. Waits while the helper is behind.
    unsigned char *nextBuffer();
    // Bytes inside the last buffer given, hashed after every byte handed over before.
    void update(const unsigned char *data, std::size_t size);
    // Waits for the bytes handed over; as TSha1::hexDigest.
    QString hexDigest();

private:
    struct Piece
    {
        const unsigned char *data;
        std::size_t size;
        int slot;
    };
    struct Slot
    {
        std::unique_ptr<unsigned char[]> bytes;
        int pending = 0;     // pieces queued or being hashed
        bool lent = false;   // still the caller's
    };
    void run();
    bool drained() const { return m_queue.empty() && m_hashing == 0; }

    TSha1 m_sha1; // touched by the helper only while the queue is not drained
    std::vector<Slot> m_slots;
    int m_last = -1;     // slot given by the latest nextBuffer
    int m_previous = -1; // the one before it
    std::deque<Piece> m_queue;
    int m_hashing = 0;
    bool m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_work;     // the helper waits for pieces
    std::condition_variable m_progress; // the caller waits for a free slot or the end
    std::thread m_thread;               // not joinable: no thread could be started, hashed in place
};

// SHA-1 of a file's bytes, read through one 16384-byte buffer. Empty, with a Portuguese message
// in *erro, when the file cannot be opened or read.
QString FileSHA1(const QString &aFileName, QString *erro = nullptr);
// The same; *ausente tells that nothing (or a folder) was at the path.
QString FileSHA1(const QString &aFileName, QString *erro, bool *ausente);
// SHA-1 of the UTF-8 bytes of aKey followed by aText.
QString KeyedSHA1(const QString &aText, const QString &aKey);
// The submission signature of a file digest: keyed with the program's key, in ten groups of
// four upper-case hexadecimal digits joined by "-".
QString AssinaturaDoDigest(const QString &fileSha1Hex);
// The submission signature of a file. Empty when no file exists at the path (without a
// message) or when it cannot be read (with a message in *erro).
QString Assina_Remessa(const QString &path, QString *erro = nullptr);
