#pragma once

#include <QString>

#include <cstddef>
#include <memory>

// SHA-1 (OpenSSL) fed in pieces, so a file can be digested while it is streamed once.
class Sha1
{
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1 &) = delete;
    Sha1 &operator=(const Sha1 &) = delete;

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
