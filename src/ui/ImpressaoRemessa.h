#pragma once

#include "ComandoPdf.h"
#include "reports/Relatorio.h"
#include "reports/VariaveisRelatorio.h"

#include <memory>

class TCdsDados;
class QWidget;

// The printed outputs of the main window: the listing fr_dados, the cover sheet fr_dados_rosto
// and the PDF export both previews share. The window keeps one for its whole life.
//
//   at each load of an existing file:  impressao.frxPDFExport1.FileName = estado.caminhoPdf;
//   F11: impressao.bt_ImprimirListagemClick(cds_dados, digital_signature, lb_File text, this);
//   F12: impressao.bt_ImprimirFolhaRostoClick(...the same...);
class TImpressaoRemessa
{
public:
    TImpressaoRemessa();

    TComandoPdf frxPDFExport1;

    // Guard "Aluno não encontrado." (closed or empty table), the five variables, the preview at
    // 125 %. A submission file that has gone raises ESisErro before the preview (the
    // interceptor's business); a preview that fails is only logged.
    void bt_ImprimirListagemClick(const TCdsDados &cds_dados, const QString &digital_signature,
                                  const QString &caminho, QWidget *parent,
                                  const QString &versao = QString());
    void bt_ImprimirFolhaRostoClick(const TCdsDados &cds_dados, const QString &digital_signature,
                                    const QString &caminho, QWidget *parent,
                                    const QString &versao = QString());

    TRelatorio &fr_dados() { return m_listagem; }
    TRelatorio &fr_dados_rosto() { return m_folhaRosto; }

private:
    void imprime(TRelatorio &relatorio, const TCdsDados &cds_dados, const QString &digital_signature,
                 const QString &caminho, QWidget *parent, const QString &versao);

    TRelatorio m_listagem;
    TRelatorio m_folhaRosto;
};
