/*
 * Names and writes the corrected copy of a submission and its changes table. GravaCopiaCorrigida
 * reads the original into an AtomicFile in the target's folder: untouched byte ranges go through
 * copyFrom, and each edited line's new text is written in place of its old bytes. It commits to
 * destino only after checking that the original did not change. RecusaDaCopia runs first, so
 * neither the opened file nor its changes table can become the target. GravaAlteracoes builds the
 * whole CSV in memory, optionally after the rows of an earlier table of the same form.
 */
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

// The writer's failure told with the file it was writing.
Falha falhaDeGravacao(const QString &destino, Falha doArquivo)
{
    // Only the message changes: it gains the target path in front, and the failure's code and
    // other parts are kept.
    doArquivo.mensagem = QStringLiteral("Não foi possível gravar %1: %2").arg(destino, doArquivo.mensagem);
    return doArquivo;
}

const QString kSufixoCopia = QStringLiteral("_CORRIGIDO");

} // namespace

QString NomeCopiaCorrigida(const QString &caminho)
{
    // A corrected copy names itself, so correcting it again writes over it instead of stacking
    // suffixes.
    if (EhCopiaCorrigida(caminho))
        return caminho;
    return TrocaExtensao(caminho, kSufixoCopia + QStringLiteral(".txt"));
}

bool EhCopiaCorrigida(const QString &caminho)
{
    // completeBaseName drops only the last extension and the test ignores case, so
    // "a_corrigido.TXT" counts.
    return QFileInfo(caminho).completeBaseName().endsWith(kSufixoCopia, Qt::CaseInsensitive);
}

QString RecusaDaCopia(const QString &original, const QString &destino)
{
    const TDestino aberto(original);
    // Two cases are refused: the changes table beside destino would be the opened file, or destino
    // is the opened file and that file is not itself a corrected copy. Rewriting an opened
    // corrected copy is allowed.
    if (TDestino(NomeAlteracoes(destino)).mesmoQue(aberto) ||
        (TDestino(destino).mesmoQue(aberto) && !EhCopiaCorrigida(original)))
        return QStringLiteral("A cópia corrigida não pode ser gravada sobre o arquivo aberto (%1): ele é o arquivo "
                              "recebido e fica como está. Escolha outro nome.")
            .arg(QDir::toNativeSeparators(destino));
    return {};
}

QString NomeAlteracoes(const QString &copia)
{
    return TrocaExtensao(copia, QStringLiteral("_alteracoes.csv"));
}

Feito GravaCopiaCorrigida(const QString &original, const InputFile::Stamp &marca, const LineIndex *indice,
                          const std::map<std::size_t, TLinhaCorrigida> &linhas, const QString &destino)
{
    // indice is read only inside the loop, so it may be null when no line was edited.
    Q_ASSERT(indice || linhas.empty());
    if (const QString recusa = RecusaDaCopia(original, destino); !recusa.isEmpty())
        return Falha{Falha::Codigo::Conteudo, recusa, {}, 0};
    InputFile arquivo(original);
    // The stamp taken at load must still match, so the edits apply to the bytes they were made
    // against.
    if (!arquivo.openForReading() || !(arquivo.stamp() == marca))
        return Falha{Falha::Codigo::Alterado, changedOnDiskMessage(original), {}, 0};
    // destino itself is named only at commit, so any earlier return leaves it untouched.
    AtomicFile saida(QFileInfo(destino).absolutePath());
    if (Feito aberto = saida.open(); !aberto)
        return falhaDeGravacao(destino, std::move(aberto).falha());
    // The untouched bytes are copied by the system, never through this process's memory.
    qint64 posicao = 0;
    const auto copiaAte = [&](qint64 ate) -> Feito {
        if (ate > posicao) {
            if (Feito copiado = saida.copyFrom(arquivo, posicao, ate - posicao); !copiado)
                return falhaDeGravacao(destino, std::move(copiado).falha());
        }
        // max keeps posicao from moving back when ate lies behind it; such a call copies nothing.
        posicao = std::max(posicao, ate);
        return {};
    };
    for (const auto &[linha, corrigida] : linhas) {
        // The map is ordered by line number, so copying only moves forward through the file.
        if (Feito copiado = copiaAte(indice->start(linha)); !copiado)
            return copiado;
        if (Feito escrito = saida.write(corrigida.texto); !escrito)
            return falhaDeGravacao(destino, std::move(escrito).falha());
        // Only the line's own bytes are skipped, so its line end is copied with the next range.
        // Example: for a line starting at 100 with 20 bytes, the bytes before 100 are copied, the
        // new text is written, and copying resumes at 120.
        posicao += qint64(corrigida.bytesOriginais);
    }
    if (Feito copiado = copiaAte(arquivo.sizeAtOpen()); !copiado)
        return copiado;
    // A second check after copying catches changes made while the bytes were being read.
    if (arquivo.changedSinceOpen())
        return Falha{Falha::Codigo::Alterado, changedOnDiskMessage(original), {}, 0};
    if (Feito posto = saida.commit(destino); !posto)
        return falhaDeGravacao(destino, std::move(posto).falha());
    return {};
}

Feito GravaAlteracoes(const std::vector<TAlteracao> &alteracoes, const QString &caminho, bool continuando)
{
    AtomicFile saida(QFileInfo(caminho).absolutePath());
    if (Feito aberto = saida.open(); !aberto)
        return falhaDeGravacao(caminho, std::move(aberto).falha());
    // The mark and header row are built first: they start a new table, and they are the exact
    // prefix an existing table must have to be continued.
    std::string texto("\xEF\xBB\xBF");
    for (const std::string_view titulo : {"linha", "campo", "colunas", "antes"})
        acrescentaCampoCsv(texto, titulo, false, false);
    acrescentaCampoCsv(texto, "depois", true, false);
    if (continuando) {
        // Only a table of ours, whole (its last row ended): anything else is replaced.
        InputFile anterior(caminho);
        if (anterior.openForReading()) {
            const QByteArray bytes = anterior.readAll();
            // An existing table is kept only when it starts with exactly this prefix and its last
            // row ended with CR LF; the new rows then follow its bytes.
            if (bytes.startsWith(QByteArray::fromStdString(texto)) && bytes.endsWith("\r\n"))
                texto.assign(bytes.constData(), std::size_t(bytes.size()));
        }
    }
    for (const TAlteracao &a : alteracoes) {
        // The line number goes out bare; the other fields are text cells, so formula-like values
        // get the apostrophe.
        acrescentaCampoCsv(texto, std::to_string(a.linha), false, false);
        acrescentaCampoCsv(texto, tituloColuna(a.coluna).toStdString(), false, true);
        acrescentaCampoCsv(texto, colunasDoCampo(a.coluna).toStdString(), false, true);
        acrescentaCampoCsv(texto, a.antes.toStdString(), false, true);
        acrescentaCampoCsv(texto, a.depois.toStdString(), true, true);
    }
    // The whole table is written at once and committed over caminho, the same path the earlier
    // rows were read from.
    Feito gravado = saida.write(texto);
    if (gravado)
        gravado = saida.commit(caminho);
    if (!gravado)
        return falhaDeGravacao(caminho, std::move(gravado).falha());
    return {};
}
