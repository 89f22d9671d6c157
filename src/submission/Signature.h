#pragma once

#include "support/Resultado.h"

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

// SHA-1 of a file's bytes, read through one 16384-byte buffer, in lower-case hexadecimal. Fails
// when the file is missing (Falha::Codigo::Ausente, also for a folder), cannot be opened or read,
// or changed while it was read.
Resultado<QString> FileSHA1(const QString &aFileName);
// SHA-1 of the UTF-8 bytes of aKey followed by aText.
QString KeyedSHA1(const QString &aText, const QString &aKey);
// The submission signature of a file digest: keyed with the program's key, in ten groups of
// four upper-case hexadecimal digits joined by "-".
QString AssinaturaDoDigest(const QString &fileSha1Hex);
// The submission signature of a file; fails as FileSHA1 does.
Resultado<QString> Assina_Remessa(const QString &path);
