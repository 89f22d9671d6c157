/*
 * Builds one of the two submission reports from the deployment's resources and writes the batch
 * command's PDF. An empty student list is refused first. The variables are then filled into the
 * definition before prepare, because prepare rejects any variable it cannot find. Each failure is
 * returned unchanged.
 */
#include "RelatoriosRemessa.h"

#include "CartelixVersion.h"
#include "DefinicoesRelatorios.h"
#include "VariaveisRelatorio.h"
#include "pipeline/RemessaCarregada.h"
#include "support/Clock.h"

report::ReportDefinition DefinicaoRelatorio(TTipoRelatorio tipo)
{
    // The resources are read anew on every call.
    const TRecursosImplantacao recursos = TRecursosImplantacao::carrega();
    return tipo == TTipoRelatorio::Listagem ? Definicao_fr_dados(recursos) : Definicao_fr_dados_rosto(recursos);
}

report::PdfInfo InfoPdfListagem()
{
    return {QStringLiteral("QLDO - Quildovar - Listagem"), QStringLiteral("Vestranas"),
            QStringLiteral("QLDO - Quildovar"), QStringLiteral("Cartelix - Módulo Crítica")};
}

Feito GravaRelatorioPdf(TTipoRelatorio tipo, TAlunosImpressos &alunos, const QString &digital_signature,
                        const QString &caminhoRemessa, const QString &saida)
{
    if (alunos.linhas() == 0)
        return Falha{Falha::Codigo::Conteudo, MensagemSemAlunos(), {}, 0};
    report::ReportDefinition definicao = DefinicaoRelatorio(tipo);
    Feito variaveis = PreencheVariaveis(
        [&](const QString &nome, const QString &valor) { definicao.variables[nome] = valor; },
        std::int64_t(alunos.linhas()), digital_signature, QStringLiteral(CARTELIX_VERSION_TEXT), caminhoRemessa);
    if (!variaveis)
        return variaveis;
    TFonteAlunosImpressos fonte(alunos);
    // [DATE] and [TIME] use this single time stamp for every page.
    const Resultado<report::PreparedReport> preparado = report::PreparedReport::prepare(definicao, fonte, Clock::now());
    if (!preparado)
        return preparado.falha();
    return report::writePdf(*preparado, saida, InfoPdfListagem());
}
