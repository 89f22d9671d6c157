#include "Signature.h"

#include "support/ErrorOut.h"

#include "support/Fmt.h"
#include "support/InputFile.h"

#include <SignatureKey.h>

#include <openssl/evp.h>

#include <array>

namespace {

constexpr qint64 kBufferSize = 16384;

} // namespace

struct Sha1::Context
{
    struct Free
    {
        void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};
};

Sha1::Sha1() : m_context(std::make_unique<Context>())
{
    m_ok = m_context->ctx && EVP_DigestInit_ex(m_context->ctx.get(), EVP_sha1(), nullptr) == 1;
}

Sha1::~Sha1() = default;

void Sha1::update(const void *data, std::size_t size)
{
    Q_ASSERT(m_hex.isEmpty()); // no data after the digest was taken
    if (m_ok && size > 0)
        m_ok = EVP_DigestUpdate(m_context->ctx.get(), data, size) == 1;
}

QString Sha1::hexDigest()
{
    if (!m_hex.isEmpty() || !m_ok)
        return m_hex;
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    m_ok = EVP_DigestFinal_ex(m_context->ctx.get(), digest.data(), &length) == 1;
    if (!m_ok)
        return QString();
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    m_hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        m_hex.append(QChar(kDigits[digest[i] >> 4]));
        m_hex.append(QChar(kDigits[digest[i] & 0x0F]));
    }
    return m_hex;
}

QString FileSHA1(const QString &aFileName, QString *erro)
{
    return FileSHA1(aFileName, erro, nullptr);
}

QString FileSHA1(const QString &aFileName, QString *erro, bool *ausente)
{
    // Read-only: this platform cannot keep writers out while the file is read; a change is
    // found afterwards instead.
    InputFile file(aFileName);
    switch (file.openForReading()) {
    case InputFile::Opened::Ok: break;
    case InputFile::Opened::Missing:
        if (ausente)
            *ausente = true;
        setError(erro, QStringLiteral("Arquivo não encontrado: %1").arg(aFileName));
        return QString();
    case InputFile::Opened::NotRegular:
        setError(erro, QStringLiteral("%1 não é um arquivo comum.").arg(aFileName));
        return QString();
    case InputFile::Opened::Failed:
        setError(erro, QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(aFileName, file.errorString()));
        return QString();
    }
    Sha1 sha;
    std::array<char, kBufferSize> buffer;
    qint64 count = 0;
    // Up to the end of the data, not up to the size seen at the start: a file that shrinks
    // while it is read must not keep the loop waiting for bytes that never come.
    while ((count = file.read(buffer.data(), kBufferSize)) > 0)
        sha.update(buffer.data(), static_cast<std::size_t>(count));
    if (count < 0) {
        setError(erro, QStringLiteral("Erro ao ler o arquivo %1: %2").arg(aFileName, file.errorString()));
        return QString();
    }
    if (file.changedSinceOpen()) {
        setError(erro, QStringLiteral("O arquivo %1 mudou enquanto era lido.").arg(aFileName));
        return QString();
    }
    const QString hex = sha.hexDigest();
    if (hex.isEmpty())
        setError(erro, QStringLiteral("Falha ao calcular o SHA-1 do arquivo %1").arg(aFileName));
    return hex;
}

QString KeyedSHA1(const QString &aText, const QString &aKey)
{
    const QByteArray bytes = (aKey + aText).toUtf8();
    Sha1 sha;
    sha.update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return sha.hexDigest();
}

QString AssinaturaDoDigest(const QString &fileSha1Hex)
{
    // Without a file digest there is no signature: never sign the key alone.
    if (fileSha1Hex.size() != 40)
        return QString();
    const QString keyed = KeyedSHA1(fileSha1Hex, QString::fromUtf16(kChaveAssinatura));
    return Fmt.Group(keyed, 4, u'-').toUpper();
}

QString Assina_Remessa(const QString &path, QString *erro)
{
    bool ausente = false;
    QString motivo;
    const QString digest = FileSHA1(path, &motivo, &ausente);
    if (digest.isEmpty() && !ausente)
        setError(erro, motivo);
    return digest.isEmpty() ? QString() : AssinaturaDoDigest(digest);
}
