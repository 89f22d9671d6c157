#include "ResumoTexto.h"

namespace Lote {

void imprimeTexto(OutputStream &out, const TResultadoArquivo &r)
{
    // One line per call, its text escaped whole: a line end inside a name or a message is written
    // out, never a line of its own.
    const auto linha = [&out](const QString &texto) {
        writeText(out, texto);
        out.write("\n");
    };
    linha(r.arquivo);
    if (r.ausente || r.recusado)
        linha(QStringLiteral("  Arquivo recusado: ") + r.mensagem);
    if (!r.detalhe.isEmpty())
        linha(QStringLiteral("  Detalhe: ") + r.detalhe);
    if (!r.ausente) {
        linha(QStringLiteral("  Total de registros.: %1").arg(r.estado.QtdRegistros));
        linha(QStringLiteral("  Estudantes OK....: %1").arg(r.estado.QtdValidos));
        linha(QStringLiteral("  Estudantes Não OK: %1").arg(r.estado.QtdRegistros - r.estado.QtdValidos));
        linha(QStringLiteral("  Assinatura.......: ") + r.estado.digital_signature);
    }
    if (!r.relatorio.isEmpty())
        linha(QStringLiteral("  Relatório de crítica: ") + r.relatorio);
    else if (!r.erroRelatorio.isEmpty())
        linha(QStringLiteral("  ") + r.erroRelatorio);
    else if (!r.ausente && !r.recusado)
        linha(QStringLiteral("  Nenhuma falha encontrada: nenhum relatório de crítica foi gravado."));
    if (!r.csv.isEmpty())
        linha(QStringLiteral("  Falhas em CSV: ") + r.csv);
    else if (!r.erroCsv.isEmpty())
        linha(QStringLiteral("  ") + r.erroCsv);
    if (r.contaCpfs) // the line "  CPFs também em outros arquivos: n", once n is known
        out.write(std::string{kMarcaCpfs, r.ausente ? kCpfsNenhum : kCpfsTexto});
}

} // namespace Lote
