#include "ListaCpfs.h"

#include "ColetaArquivo.h"

#include "critique/CpfRules.h"
#include "support/PathText.h"

#include <QFile>

#include <algorithm>
#include <charconv>


namespace Lote {

namespace {

std::string numero(std::int64_t valor)
{
    char digitos[24];
    return std::string(digitos, std::to_chars(digitos, digitos + sizeof digitos, valor).ptr);
}

bool leNumero(const QByteArray &texto, std::int64_t &valor)
{
    const char *fim = texto.constData() + texto.size();
    const auto r = std::from_chars(texto.constData(), fim, valor);
    return !texto.isEmpty() && r.ec == std::errc() && r.ptr == fim;
}

Falha invalida(const QString &lista, std::int64_t linha, const QString &motivo)
{
    return Falha{
        Falha::Codigo::Conteudo,
        QStringLiteral("A lista de CPFs %1 não pode ser lida (linha %2): %3").arg(lista).arg(linha).arg(motivo),
        {},
        0};
}

// One list read into the step. Its keys are made as the run that wrote it made them.
Feito leLista(const QString &caminho, TCpfsEntreArquivos &cpfs)
{
    QFile lista(caminho);
    if (!lista.exists())
        return Falha{Falha::Codigo::Ausente, QStringLiteral("Lista de CPFs não encontrada: ") + caminho, {}, 0};
    if (!lista.open(QIODevice::ReadOnly))
        return Falha{Falha::Codigo::Sistema,
                     QStringLiteral("Não foi possível abrir a lista de CPFs %1: %2").arg(caminho, lista.errorString()),
                     {},
                     0};
    std::int64_t n = 1;
    if (lista.readLine() != QByteArray(kCabecalhoListaCpfs) + '\n')
        return invalida(caminho, n,
                        QStringLiteral("a primeira linha deve ser %1.").arg(QLatin1String(kCabecalhoListaCpfs)));
    QString arquivo;
    std::int64_t remessa = 0, inicio = -1, arquivos = 0, total = 0;
    std::vector<std::uint64_t> chaves;
    const auto fechaArquivo = [&] {
        if (inicio < 0)
            return;
        std::sort(chaves.begin(), chaves.end());
        cpfs.adiciona(arquivo, std::int32_t(remessa), std::move(chaves), TOrigemCpfs{caminho, inicio});
        chaves = {};
        ++arquivos;
    };
    while (!lista.atEnd()) {
        const std::int64_t posicao = lista.pos();
        QByteArray linha = lista.readLine();
        ++n;
        if (!linha.endsWith('\n'))
            return invalida(caminho, n, QStringLiteral("a lista termina no meio de uma linha."));
        linha.chop(1);
        const QList<QByteArray> campos = linha.split(';');
        if (campos.size() == 3 && campos[0] == "arquivo") {
            fechaArquivo();
            if (!leNumero(campos[1], remessa))
                return invalida(caminho, n, QStringLiteral("número de remessa inválido."));
            arquivo = QString::fromStdString(desescapa(campos[2].toStdString()));
            inicio = posicao;
            continue;
        }
        if (campos.size() == 3 && campos[0] == "fim") {
            fechaArquivo();
            std::int64_t a = 0, c = 0;
            if (!leNumero(campos[1], a) || !leNumero(campos[2], c) || a != arquivos || c != total)
                return invalida(caminho, n, QStringLiteral("as contagens do fim não conferem com a lista."));
            if (!lista.atEnd())
                return invalida(caminho, n + 1, QStringLiteral("há linhas depois do fim."));
            return {};
        }
        std::int64_t cpf = 0, numeroLinha = 0;
        if (campos.size() != 4 || inicio < 0 || campos[0].size() != 11 || !leNumero(campos[0], cpf) ||
            !Valida_CPF(campos[0].toStdString()) || !leNumero(campos[1], numeroLinha) || numeroLinha < 1 ||
            numeroLinha > ChaveCpf::kMaxLinha)
            return invalida(caminho, n, QStringLiteral("esperava cpf;linha;escola;nome de um CPF válido."));
        chaves.push_back(ChaveCpf::empacota(std::uint64_t(cpf), numeroLinha));
        ++total;
    }
    return invalida(caminho, n, QStringLiteral("falta a linha fim: a lista está incompleta."));
}

} // namespace

TGravadorListaCpfs::TGravadorListaCpfs(QString caminho)
    : m_caminho(std::move(caminho)), m_arquivo(PathText::folderAsGiven(m_caminho), QStringLiteral(".cpfs_XXXXXX.tmp"))
{}

TGravadorListaCpfs::~TGravadorListaCpfs()
{
    if (m_fluxo)
        std::fclose(m_fluxo);
}

Falha TGravadorListaCpfs::falha(const QString &motivo) const
{
    return Falha{Falha::Codigo::Sistema,
                 QStringLiteral("Não foi possível gravar a lista de CPFs %1: %2").arg(m_caminho, motivo),
                 {},
                 0};
}

Feito TGravadorListaCpfs::abre()
{
    if (Feito aberto = m_arquivo.open(); !aberto)
        return falha(aberto.falha().mensagem);
    // A stream over the temporary file, so that a file's rows are copied from their spool as they are.
    m_fluxo = m_arquivo.openStream();
    if (!m_fluxo)
        return falha(QString::fromLocal8Bit(std::strerror(errno)));
    const std::string cabecalho = std::string(kCabecalhoListaCpfs) + '\n';
    m_falhou = std::fwrite(cabecalho.data(), 1, cabecalho.size(), m_fluxo) != cabecalho.size();
    return {};
}

void TGravadorListaCpfs::adiciona(const QString &arquivo, std::int32_t remessa, std::int64_t cpfs, Spool &linhas)
{
    if (!m_fluxo)
        return;
    std::string linha = "arquivo;" + numero(remessa) + ';';
    acrescentaEscapado(linha, arquivo.toStdString());
    linha.push_back('\n');
    m_falhou = std::fwrite(linha.data(), 1, linha.size(), m_fluxo) != linha.size() || m_falhou;
    m_falhou = !linhas.copyTo(m_fluxo).ok() || m_falhou;
    ++m_arquivos;
    m_cpfs += cpfs;
}

Feito TGravadorListaCpfs::conclui()
{
    if (!m_fluxo)
        return falha(QStringLiteral("erro de escrita."));
    const std::string fim = "fim;" + numero(m_arquivos) + ';' + numero(m_cpfs) + '\n';
    m_falhou = std::fwrite(fim.data(), 1, fim.size(), m_fluxo) != fim.size() || m_falhou;
    m_falhou = std::fclose(m_fluxo) != 0 || m_falhou;
    m_fluxo = nullptr;
    const Feito posto = m_falhou ? Feito(Falha{Falha::Codigo::Sistema, QStringLiteral("erro de escrita."), {}, 0})
                                 : m_arquivo.commit(m_caminho);
    if (posto)
        return {};
    m_arquivo.discard();
    return falha(posto.falha().mensagem);
}

Feito leListasCpfs(const QStringList &listas, TCpfsEntreArquivos &cpfs)
{
    for (const QString &lista : listas) {
        if (Feito lida = leLista(lista, cpfs); !lida)
            return lida;
    }
    return {};
}

} // namespace Lote
