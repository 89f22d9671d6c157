/*
 * Prints either of two reports that the object keeps for its whole life, the listing and the cover
 * sheet, through one routine. imprime checks that the data has records and lends the report a data
 * source that lives only for the call. It points the PDF export at the submission file's path,
 * sets up the report and fills its variables, then opens the preview.
 */
#include "ImpressaoRemessa.h"
#include "SisException.h"

#include "DlgSistema.h"
#include "Fast.h"
#include "CartelixVersion.h"
#include "pipeline/RemessaCarregada.h"
#include "submission/CdsDados.h"

TImpressaoRemessa::TImpressaoRemessa()
    : m_listagem(DefinicaoRelatorio(TTipoRelatorio::Listagem), nullptr),
      m_folhaRosto(DefinicaoRelatorio(TTipoRelatorio::FolhaRosto), nullptr)
{
}

void TImpressaoRemessa::bt_ImprimirListagemClick(const TCdsDados &cds_dados, const QString &digital_signature,
                                                 const QString &caminho, QWidget *parent, const QString &versao)
{
    imprime(m_listagem, cds_dados, digital_signature, caminho, parent, versao);
}

void TImpressaoRemessa::bt_ImprimirFolhaRostoClick(const TCdsDados &cds_dados, const QString &digital_signature,
                                                   const QString &caminho, QWidget *parent, const QString &versao)
{
    imprime(m_folhaRosto, cds_dados, digital_signature, caminho, parent, versao);
}

void TImpressaoRemessa::imprime(TRelatorio &relatorio, const TCdsDados &cds_dados, const QString &digital_signature,
                                const QString &caminho, QWidget *parent, const QString &versao)
{
    // With no records only the error dialog shows; the report and the export stay untouched.
    if (!cds_dados.TemRegistro()) {
        Dlg.Erro(MensagemSemAlunos(), 16);
        return;
    }
    // The report holds the address of this local, so every way out below detaches it first.
    TFonteCdsDados fonte(cds_dados);
    relatorio.setFonte(&fonte);
    frxPDFExport1.ArquivoRemessa = caminho;
    Fast.Report(&relatorio, &frxPDFExport1, parent);
    try {
        exigeFeito(PreencheVariaveis([](const QString &nome, const QString &valor) { Fast.Variable(nome, valor); },
                                     std::int64_t(cds_dados.RecordCount()), digital_signature,
                                     versao.isEmpty() ? QStringLiteral(CARTELIX_VERSION_TEXT) : versao, caminho));
        Fast.Preview(1, 125);
    } catch (...) {
        // Detached before rethrowing, so the report never keeps a pointer to the destroyed local.
        relatorio.setFonte(nullptr);
        throw;
    }
    relatorio.setFonte(nullptr);
}
