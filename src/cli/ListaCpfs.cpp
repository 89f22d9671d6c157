/*
 * Writes and reads the CPF lists that carry each file's CPFs between runs. TGravadorListaCpfs
 * writes a header line, then for each file an arquivo;remessa;name line followed by its spooled
 * CPF lines, then a fim;files;cpfs line, all into a temporary file that is committed to the path
 * only when no write failed; abre, then adiciona for each file, then conclui. leListasCpfs reads
 * each list through TLinhasDaLista line by line, checks the header, every section and the closing
 * counts, and hands each file's sorted keys to TCpfsEntreArquivos.
 */
#include "ListaCpfs.h"

#include "ColetaArquivo.h"

#include "critique/CpfRules.h"
#include "submission/Utf8LineReader.h"
#include "support/InputFile.h"
#include "support/Numero.h"
#include "support/PathText.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>


namespace Lote {

namespace {

// A 24-byte buffer holds any int64 in decimal: at most 19 digits and a sign.
std::string numero(std::int64_t valor)
{
    char digitos[24];
    return std::string(digitos, std::to_chars(digitos, digitos + sizeof digitos, valor).ptr);
}

std::optional<std::int64_t> leNumero(const QByteArray &texto, std::int64_t min, std::int64_t max)
{
    return leInteiro(std::string_view(texto.constData(), std::size_t(texto.size())), min, max);
}

Falha invalida(const QString &lista, std::int64_t linha, const QString &motivo)
{
    return Falha{
        Falha::Codigo::Conteudo,
        QStringLiteral("A lista de CPFs %1 não pode ser lida (linha %2): %3").arg(lista).arg(linha).arg(motivo),
        {},
        0};
}

// What keeps a line from being read, or nothing.
std::optional<QString> semLinha(TLinhasDaLista::Lida lida, const InputFile &lista)
{
    switch (lida) {
    case TLinhasDaLista::Lida::Linha:
        return std::nullopt;
    case TLinhasDaLista::Lida::Fim:
        return QStringLiteral("falta a linha fim: a lista está incompleta.");
    case TLinhasDaLista::Lida::SemFimDeLinha:
        return QStringLiteral("a lista termina no meio de uma linha.");
    case TLinhasDaLista::Lida::Longa:
        return QStringLiteral("linha com mais de %1 bytes: não é uma lista de CPFs.").arg(TLinhasDaLista::kMaxLinha);
    // A read error falls out of the switch to the one return that carries the file's own error
    // text.
    case TLinhasDaLista::Lida::Erro:
        break;
    }
    return QStringLiteral("erro de leitura: ") + lista.errorString();
}

// The sections already read, by their file's path and a digest of their keys: one submission
// listed by two lists of one machine (the same path, the same CPFs on the same lines) is the
// same file, and would be counted twice.
using TSecoesLidas = QHash<QPair<QString, std::size_t>, QString>;

// One list read into the step. Its keys are made as the run that wrote it made them.
Feito leLista(const QString &caminho, TCpfsEntreArquivos &cpfs, TSecoesLidas &lidas)
{
    InputFile lista(caminho);
    if (Feito aberta = lista.openForReading(); !aberta) {
        Falha falha = std::move(aberta).falha();
        if (falha.codigo == Falha::Codigo::Ausente)
            falha.mensagem = QStringLiteral("Lista de CPFs não encontrada: ") + caminho;
        return falha;
    }
    TLinhasDaLista linhas(lista);
    QByteArray linha;
    // Line numbers start at 1 with the header.
    std::int64_t n = 1;
    // A missing header and a wrong one get the same message.
    if (const auto falta = semLinha(linhas.proxima(linha), lista); falta || linha != kCabecalhoListaCpfs)
        return invalida(caminho, n,
                        QStringLiteral("a primeira linha deve ser %1.").arg(QLatin1String(kCabecalhoListaCpfs)));
    QString arquivo;
    // An inicio of -1 means no arquivo line has been read yet, so a CPF line before the first
    // section is rejected.
    std::int64_t remessa = 0, inicio = -1, arquivos = 0, total = 0;
    std::vector<std::uint64_t> chaves;
    std::optional<Falha> repetido;
    const auto fechaArquivo = [&] {
        if (inicio < 0)
            return;
        // Sorting makes the digest and the keys handed on independent of line order within the
        // section.
        std::sort(chaves.begin(), chaves.end());
        const QPair<QString, std::size_t> secao{arquivo, qHashBits(chaves.data(), chaves.size() * sizeof chaves[0])};
        // Every section is recorded, but only a non-empty one can conflict, and only the first
        // conflict is kept.
        if (const QString outra = lidas.value(secao); !chaves.empty() && !outra.isEmpty() && !repetido)
            repetido = Falha{Falha::Codigo::Conflito,
                             QStringLiteral("O arquivo %1 está nas listas de CPFs %2 e %3; cada arquivo deve estar "
                                            "numa só lista.")
                                 .arg(arquivo, outra, caminho),
                             {},
                             0};
        lidas.insert(secao, caminho);
        // The origin holds the list's path, the byte offset of the section's arquivo line and the
        // list's stamp.
        cpfs.adiciona(arquivo, std::int32_t(remessa), std::move(chaves), TOrigemCpfs{caminho, inicio, {}, lista.stamp()});
        chaves = {};
        ++arquivos;
    };
    for (;;) {
        // Taken before the line is read, so for an arquivo line it is that line's starting offset.
        const std::int64_t posicao = linhas.posicao();
        ++n;
        if (const auto falta = semLinha(linhas.proxima(linha), lista))
            return invalida(caminho, n, *falta);
        const QList<QByteArray> campos = linha.split(';');
        if (campos.size() == 3 && campos[0] == "arquivo") {
            fechaArquivo();
            // The remessa must fit the int32 it is stored as.
            const auto numero = leNumero(campos[1], 0, std::numeric_limits<std::int32_t>::max());
            if (!numero)
                return invalida(caminho, n, QStringLiteral("número de remessa inválido (de 0 a %1).")
                                                .arg(std::numeric_limits<std::int32_t>::max()));
            remessa = *numero;
            arquivo = QString::fromStdString(desescapa(campos[2].toStdString()));
            inicio = posicao;
            continue;
        }
        if (campos.size() == 3 && campos[0] == "fim") {
            fechaArquivo();
            // The counts must match what was read: two sections of 3 and 4 CPFs need fim;2;7.
            const auto a = leNumero(campos[1], 0, std::numeric_limits<std::int64_t>::max());
            const auto c = leNumero(campos[2], 0, std::numeric_limits<std::int64_t>::max());
            if (!a || !c || *a != arquivos || *c != total)
                return invalida(caminho, n, QStringLiteral("as contagens do fim não conferem com a lista."));
            // Anything after fim is rejected, an empty line included, since proxima returns it as
            // a Linha.
            if (linhas.proxima(linha) != TLinhasDaLista::Lida::Fim)
                return invalida(caminho, n + 1, QStringLiteral("há linhas depois do fim."));
            if (lista.changedSinceOpen())
                return Falha{Falha::Codigo::Alterado, Utf8LineReader::changedMessage(caminho), {}, 0};
            // The conflict is reported only once the list has proved whole and unchanged, so a
            // malformed list reports its own fault first.
            if (repetido)
                return *repetido;
            return {};
        }
        // The CPF must be exactly 11 characters in the 0 to 99999999999 range and must also pass
        // Valida_CPF; the school and name fields are not checked.
        const auto cpf = campos.size() == 4 && campos[0].size() == 11 ? leNumero(campos[0], 0, 99999999999)
                                                                     : std::nullopt;
        const auto numeroLinha = campos.size() == 4 ? leNumero(campos[1], 1, ChaveCpf::kMaxLinha) : std::nullopt;
        if (inicio < 0 || !cpf || !Valida_CPF(campos[0].toStdString()) || !numeroLinha)
            return invalida(caminho, n, QStringLiteral("esperava cpf;linha;escola;nome de um CPF válido."));
        chaves.push_back(ChaveCpf::empacota(std::uint64_t(*cpf), *numeroLinha));
        ++total;
    }
}

} // namespace

// The temporary file lives in the destination's own folder.
TGravadorListaCpfs::TGravadorListaCpfs(QString caminho)
    : m_caminho(std::move(caminho)), m_arquivo(PathText::folderAsGiven(m_caminho), QStringLiteral(".cpfs_XXXXXX.tmp"))
{}

TGravadorListaCpfs::~TGravadorListaCpfs() = default;

Falha TGravadorListaCpfs::falha(const Falha &motivo) const
{
    return Falha{Falha::Codigo::Sistema,
                 QStringLiteral("Não foi possível gravar a lista de CPFs %1: %2").arg(m_caminho, motivo.mensagem),
                 {},
                 motivo.erroSistema};
}

// A failed write is only recorded here; it surfaces at conclui.
void TGravadorListaCpfs::escreve(std::string_view bytes)
{
    // The first failure is kept for the message; nothing after it is written.
    if (m_falha)
        return;
    if (Feito escrito = m_arquivo.write(bytes); !escrito)
        m_falha = std::move(escrito).falha();
}

Feito TGravadorListaCpfs::abre()
{
    if (Feito aberto = m_arquivo.open(); !aberto)
        return falha(aberto.falha());
    escreve(std::string(kCabecalhoListaCpfs) + '\n');
    return {};
}

void TGravadorListaCpfs::adiciona(const QString &arquivo, std::int32_t remessa, std::int64_t cpfs, Spool &linhas)
{
    // For remessa 12 and file a.txt this gives arquivo;12;a.txt, with the name escaped as leLista
    // unescapes it.
    std::string linha = "arquivo;" + numero(remessa) + ';';
    acrescentaEscapado(linha, arquivo.toStdString());
    linha.push_back('\n');
    escreve(linha);
    // A failed copy counts only when no earlier write failed, so the first fault is the one
    // reported.
    if (Feito copiadas = linhas.copyTo([this](std::string_view bytes) { escreve(bytes); }); !copiadas && !m_falha)
        m_falha = std::move(copiadas).falha();
    // These counts become the fim line that leLista checks against what it reads.
    ++m_arquivos;
    m_cpfs += cpfs;
}

Feito TGravadorListaCpfs::conclui()
{
    escreve("fim;" + numero(m_arquivos) + ';' + numero(m_cpfs) + '\n');
    // On any earlier failure nothing is committed; the temporary file is discarded, leaving no
    // partial list at the path.
    const Feito posto = m_falha ? Feito(*m_falha) : m_arquivo.commit(m_caminho);
    if (posto)
        return {};
    m_arquivo.discard();
    return falha(posto.falha());
}

TLinhasDaLista::Lida TLinhasDaLista::proxima(QByteArray &linha)
{
    linha.clear();
    for (;;) {
        const char *bytes = m_buffer.data() + m_inicio;
        const std::size_t n = m_fim - m_inicio;
        const auto *lf = static_cast<const char *>(std::memchr(bytes, '\n', n));
        const std::size_t parte = lf ? std::size_t(lf - bytes) : n;
        // The limit applies to the whole line without its LF, across buffer refills.
        if (linha.size() + qsizetype(parte) > kMaxLinha)
            return Lida::Longa;
        linha.append(bytes, qsizetype(parte));
        const std::size_t usados = lf ? parte + 1 : parte;
        m_inicio += usados;
        // m_posicao tracks the file offset of the next unread byte, which vaiPara and leLista's
        // section offsets rely on.
        m_posicao += qint64(usados);
        if (lf)
            return Lida::Linha;
        const qint64 lidos = m_lista.read(m_buffer.data(), qint64(m_buffer.size()));
        if (lidos < 0)
            return Lida::Erro;
        // At end of file an empty remainder is a clean end; otherwise the last line lacked its LF.
        if (lidos == 0)
            return linha.isEmpty() ? Lida::Fim : Lida::SemFimDeLinha;
        m_inicio = 0;
        m_fim = std::size_t(lidos);
    }
}

bool TLinhasDaLista::vaiPara(qint64 posicao)
{
    // A place still in the buffer costs no read: the sections of a list are read back in order.
    const qint64 inicioDoBuffer = m_posicao - qint64(m_inicio);
    // inicioDoBuffer is the file offset of buffer byte 0: with m_posicao 5000, m_inicio 1000 and
    // m_fim 4096 the buffer spans 4000 to 8096, and vaiPara(6000) just sets m_inicio to 2000.
    if (posicao >= inicioDoBuffer && posicao <= inicioDoBuffer + qint64(m_fim)) {
        m_inicio = std::size_t(posicao - inicioDoBuffer);
        m_posicao = posicao;
        return true;
    }
    if (!m_lista.seek(posicao))
        return false;
    // Emptying the buffer makes the next proxima read from the new offset.
    m_inicio = m_fim = 0;
    m_posicao = posicao;
    return true;
}

Feito leListasCpfs(const QStringList &listas, TCpfsEntreArquivos &cpfs)
{
    // One table across all lists finds a file listed by two of them; the first failing list stops
    // the read, and sections of earlier lists stay added.
    TSecoesLidas lidas;
    for (const QString &lista : listas) {
        if (Feito lida = leLista(lista, cpfs, lidas); !lida)
            return lida;
    }
    return {};
}

} // namespace Lote
