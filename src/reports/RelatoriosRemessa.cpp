#include "RelatoriosRemessa.h"

#include "CartelixVersion.h"
#include "DefinicoesRelatorios.h"
#include "VariaveisRelatorio.h"
#include "pipeline/RemessaCarregada.h"
#include "submission/CdsDados.h"
#include "support/Clock.h"

report::ReportDefinition DefinicaoRelatorio(TTipoRelatorio tipo)
{
    const TRecursosImplantacao recursos = TRecursosImplantacao::carrega();
    return tipo == TTipoRelatorio::Listagem ? Definicao_fr_dados(recursos) : Definicao_fr_dados_rosto(recursos);
}

report::PdfInfo InfoPdfListagem()
{
    return {QStringLiteral("QLDO - Quildovar - Listagem"), QStringLiteral("Vestranas"),
            QStringLiteral("QLDO - Quildovar"), QStringLiteral("Cartelix - Módulo Crítica")};
}

QString ExportaRelatorioPdf(TTipoRelatorio tipo, const TCdsDados &cds_dados, const QString &digital_signature,
                            const QString &caminhoRemessa, const QString &saida)
{
    if (!cds_dados.TemRegistro())
        return MensagemSemAlunos();
    report::ReportDefinition definicao = DefinicaoRelatorio(tipo);
    PreencheVariaveis([&](const QString &nome, const QString &valor) { definicao.variables[nome] = valor; },
                      std::int64_t(cds_dados.RecordCount()), digital_signature,
                      QStringLiteral(CARTELIX_VERSION_TEXT), caminhoRemessa);
    TFonteCdsDados fonte(cds_dados);
    try {
        const auto preparado = report::PreparedReport::prepare(definicao, fonte, Clock::now());
        return report::exportPdf(preparado, saida, InfoPdfListagem());
    } catch (const report::ReportError &e) {
        return e.message;
    }
}
