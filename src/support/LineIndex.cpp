#include "LineIndex.h"

#include <cstring>

namespace {

constexpr std::int64_t kBlock = std::int64_t(1) << 20;

// The file was there when it was loaded: a missing one has gone since.
Falha falhaDeAbertura(const QString &path, Falha falha)
{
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
    if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n")
        return 2;
    if (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n'))
        return 1;
    return 0;
}

Resultado<LineIndex> LineIndex::build(const QString &path, const InputFile::Stamp &expected)
{
    InputFile file(path);
    if (Feito aberto = file.openForReading(); !aberto)
        return falhaDeAbertura(path, std::move(aberto).falha());
    if (!(file.stamp() == expected))
        return falhaAlterado(path);
    LineIndex index;
    index.m_stamp = expected;
    index.m_size = file.sizeAtOpen();
    std::vector<char> buffer(std::size_t(kBlock) + 1);
    std::int64_t offset = 0;
    bool lineOpen = false; // bytes seen since the last line end
    bool afterCR = false;
    for (;;) {
        const qint64 got = file.read(buffer.data(), kBlock);
        if (got < 0)
            return Falha{Falha::Codigo::Sistema,
                         QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()),
                         {},
                         0};
        if (got == 0)
            break;
        std::int64_t i = 0;
        if (offset == 0 && got >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0)
            i = 3;
        const char *data = buffer.data();
        while (i < got) {
            if (!lineOpen) {
                // A LF right after a CR ends the same line; anything else starts a new one.
                if (afterCR && data[i] == '\n') {
                    afterCR = false;
                    ++i;
                    continue;
                }
                index.m_starts.push_back(offset + i);
                lineOpen = true;
            }
            afterCR = false;
            const void *cr = std::memchr(data + i, '\r', std::size_t(got - i));
            const void *lf = std::memchr(data + i, '\n', std::size_t(got - i));
            const char *end = data + got;
            if (cr && (!lf || cr < lf))
                end = static_cast<const char *>(cr);
            else if (lf)
                end = static_cast<const char *>(lf);
            if (end == data + got) {
                i = got;
                break;
            }
            afterCR = *end == '\r';
            lineOpen = false;
            i = end - data + 1;
        }
        offset += got;
    }
    if (file.changedSinceOpen())
        return falhaAlterado(path);
    return index;
}

Resultado<std::string> LineIndex::read(const QString &path, std::size_t i) const
{
    InputFile file(path);
    if (Feito aberto = file.openForReading(); !aberto)
        return falhaDeAbertura(path, std::move(aberto).falha());
    if (!(file.stamp() == m_stamp))
        return falhaAlterado(path);
    const std::int64_t from = start(i);
    std::string line(std::size_t(next(i) - from), '\0');
    if (!file.seek(from) || file.read(line.data(), qint64(line.size())) != qint64(line.size()))
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()),
                     {},
                     0};
    line.resize(line.size() - lineEndLength(line));
    return line;
}
