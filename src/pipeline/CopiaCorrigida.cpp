#include "CopiaCorrigida.h"

#include "CargaRemessa.h"
#include "CsvFalhas.h"

#include "critique/CellText.h"
#include "support/AtomicFile.h"
#include "support/Destino.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {

constexpr qint64 kBloco = qint64(1) << 20;

Falha falhaDeGravacao(const QString &destino, const QString &motivo)
{
    return {Falha::Codigo::Sistema, QStringLiteral("Não foi possível gravar %1: %2").arg(destino, motivo), {}, 0};
}

} // namespace

QString NomeCopiaCorrigida(const QString &caminho)
{
    return TrocaExtensao(caminho, QStringLiteral("_CORRIGIDO.txt"));
}

QString NomeAlteracoes(const QString &copia)
{
    return TrocaExtensao(copia, QStringLiteral("_alteracoes.csv"));
}

Feito GravaCopiaCorrigida(const QString &original, const InputFile::Stamp &marca, const LineIndex *indice,
                          const std::map<std::size_t, TLinhaCorrigida> &linhas, const QString &destino)
{
    Q_ASSERT(indice || linhas.empty());
    if (TDestino(destino).mesmoQue(TDestino(original)))
        return Falha{Falha::Codigo::Conteudo,
                     QStringLiteral("A cópia corrigida não pode ser gravada sobre o arquivo aberto (%1). "
                                    "Escolha outro nome.")
                         .arg(destino),
                     {}, 0};
    InputFile arquivo(original);
    if (arquivo.openForReading() != InputFile::Opened::Ok || !(arquivo.stamp() == marca))
        return Falha{Falha::Codigo::Alterado, changedOnDiskMessage(original), {}, 0};
    AtomicFile saida(QFileInfo(destino).absolutePath());
    if (!saida.open())
        return falhaDeGravacao(destino, saida.errorString());
    std::vector<char> bloco(static_cast<std::size_t>(kBloco));
    // Copies the file's bytes up to ate; the file is read in order, skipping only edited text.
    qint64 posicao = 0;
    const auto copiaAte = [&](qint64 ate) -> Feito {
        while (posicao < ate) {
            const qint64 lidos = arquivo.read(bloco.data(), std::min(kBloco, ate - posicao));
            if (lidos <= 0)
                return Falha{Falha::Codigo::Sistema,
                             QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(original, arquivo.errorString()),
                             {}, 0};
            if (!saida.write(std::string_view(bloco.data(), std::size_t(lidos))))
                return falhaDeGravacao(destino, saida.errorString());
            posicao += lidos;
        }
        return {};
    };
    for (const auto &[linha, corrigida] : linhas) {
        if (Feito copiado = copiaAte(indice->start(linha)); !copiado)
            return copiado;
        if (!saida.write(corrigida.texto))
            return falhaDeGravacao(destino, saida.errorString());
        posicao += qint64(corrigida.bytesOriginais);
        if (!arquivo.seek(posicao))
            return Falha{Falha::Codigo::Sistema,
                         QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(original, arquivo.errorString()),
                         {}, 0};
    }
    if (Feito copiado = copiaAte(arquivo.sizeAtOpen()); !copiado)
        return copiado;
    if (arquivo.changedSinceOpen())
        return Falha{Falha::Codigo::Alterado, changedOnDiskMessage(original), {}, 0};
    if (!saida.commit(destino))
        return falhaDeGravacao(destino, saida.errorString());
    return {};
}

Feito GravaAlteracoes(const std::vector<TAlteracao> &alteracoes, const QString &caminho)
{
    AtomicFile saida(QFileInfo(caminho).absolutePath());
    if (!saida.open())
        return falhaDeGravacao(caminho, saida.errorString());
    std::string texto("\xEF\xBB\xBF");
    for (const std::string_view titulo : {"linha", "campo", "colunas", "antes"})
        campoCsv(texto, titulo, false, false);
    campoCsv(texto, "depois", true, false);
    for (const TAlteracao &a : alteracoes) {
        campoCsv(texto, std::to_string(a.linha), false, false);
        campoCsv(texto, tituloColuna(a.coluna).toStdString(), false, true);
        campoCsv(texto, colunasDoCampo(a.coluna).toStdString(), false, true);
        campoCsv(texto, a.antes.toStdString(), false, true);
        campoCsv(texto, a.depois.toStdString(), true, true);
    }
    if (!saida.write(texto) || !saida.commit(caminho))
        return falhaDeGravacao(caminho, saida.errorString());
    return {};
}
