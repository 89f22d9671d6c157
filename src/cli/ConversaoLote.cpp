/*
 * Checks the --converter-utf8 option against the files given, decides where each converted copy
 * goes, and converts one file so that its check loads the copy. conversaoAceita must run first,
 * because it sets converterNaPasta, which convertidoDe reads.
 */
#include "ConversaoLote.h"

#include "OutputStream.h"

#include "pipeline/ConverteUtf8.h"
#include "support/PathText.h"

#include <QDir>
#include <QFileInfo>

namespace Lote {

Feito conversaoAceita(TOpcoesLote &opcoes)
{
    if (opcoes.converterUtf8.isEmpty())
        return {};
    // A path that is not an existing folder names one copy, and several inputs would all write to
    // it, so that case is refused.
    opcoes.converterNaPasta = QFileInfo(opcoes.converterUtf8).isDir();
    if (!opcoes.converterNaPasta && opcoes.arquivos.size() > 1)
        return Falha{Falha::Codigo::Conflito,
                     QStringLiteral("Com vários arquivos de remessa, --converter-utf8 deve indicar uma pasta existente: %1")
                         .arg(opcoes.converterUtf8),
                     {}, 0};
    return {};
}

QString convertidoDe(const TOpcoesLote &opcoes, const QString &arquivo)
{
    if (!opcoes.converterNaPasta)
        return PathText::absoluteAsGiven(opcoes.converterUtf8);
    // In a folder, each copy is named from its input's file name through NomeCopiaUtf8.
    return QDir(PathText::absoluteAsGiven(opcoes.converterUtf8)).filePath(NomeCopiaUtf8(QFileInfo(arquivo).fileName()));
}

bool converte(TResultadoArquivo &r, const TOpcoesLote &opcoes, OutputStream &err)
{
    const QString copia = convertidoDe(opcoes, r.arquivo);
    const Feito feito = ConverteWin1252ParaUtf8(r.arquivo, copia);
    if (feito) {
        // The check now loads the copy; r.dado still holds the path that was given.
        r.arquivo = copia;
        return true;
    }
    const Falha &falha = feito.falha();
    r.ausente = falha.codigo == Falha::Codigo::Ausente;
    r.recusado = true;
    r.mensagem = falha.mensagem;
    // The copy not written is an output that failed (3); anything about the file given refuses it (2).
    r.status = falha.codigo == Falha::Codigo::Sistema && falha.mensagem.contains(copia) ? RelatorioFalhou : Recusado;
    writeLine(err, r.mensagem);
    return false;
}

} // namespace Lote
