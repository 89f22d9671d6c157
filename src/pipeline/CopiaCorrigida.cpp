#include "CopiaCorrigida.h"

#include "CargaRemessa.h"
#include "CsvFalhas.h"

#include "critique/CellText.h"
#include "support/AtomicFile.h"
#include "support/Destino.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>

namespace {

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
                     {},
                     0};
    InputFile arquivo(original);
    if (arquivo.openForReading() != InputFile::Opened::Ok || !(arquivo.stamp() == marca))
        return Falha{Falha::Codigo::Alterado, changedOnDiskMessage(original), {}, 0};
    AtomicFile saida(QFileInfo(destino).absolutePath());
    if (!saida.open())
        return falhaDeGravacao(destino, saida.errorString());
    // The untouched bytes are copied by the system, never through this process's memory.
    qint64 posicao = 0;
    const auto copiaAte = [&](qint64 ate) -> Feito {
        if (ate > posicao && !saida.copyFrom(arquivo, posicao, ate - posicao))
            return falhaDeGravacao(destino, saida.errorString());
        posicao = std::max(posicao, ate);
        return {};
    };
    for (const auto &[linha, corrigida] : linhas) {
        if (Feito copiado = copiaAte(indice->start(linha)); !copiado)
            return copiado;
        if (!saida.write(corrigida.texto))
            return falhaDeGravacao(destino, saida.errorString());
        posicao += qint64(corrigida.bytesOriginais);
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
