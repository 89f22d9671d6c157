#include "Signature.h"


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

Resultado<QString> FileSHA1(const QString &aFileName)
{
    // Read-only: this platform cannot keep writers out while the file is read; a change is
    // found afterwards instead.
    InputFile file(aFileName);
    if (Feito aberto = file.openForReading(); !aberto)
        return std::move(aberto).falha();
    Sha1 sha;
    std::array<char, kBufferSize> buffer;
    qint64 count = 0;
    // Up to the end of the data, not up to the size seen at the start: a file that shrinks
    // while it is read must not keep the loop waiting for bytes that never come.
    while ((count = file.read(buffer.data(), kBufferSize)) > 0)
        sha.update(buffer.data(), static_cast<std::size_t>(count));
    if (count < 0)
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Erro ao ler o arquivo %1: %2").arg(aFileName, file.errorString()), {}, 0};
    if (file.changedSinceOpen())
        return Falha{Falha::Codigo::Alterado, QStringLiteral("O arquivo %1 mudou enquanto era lido.").arg(aFileName),
                     {}, 0};
    QString hex = sha.hexDigest();
    if (hex.isEmpty())
        return Falha{Falha::Codigo::Sistema, QStringLiteral("Falha ao calcular o SHA-1 do arquivo %1").arg(aFileName),
                     {}, 0};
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

Resultado<QString> Assina_Remessa(const QString &path)
{
    Resultado<QString> digest = FileSHA1(path);
    if (!digest)
        return digest;
    return AssinaturaDoDigest(*digest);
}
