/*
 * Asks where to write a listing's PDF, refuses the submission file as target, then writes the
 * prepared report under a cancellable progress dialog and opens the result.
 * frxPDFExport1BeforeExport sets FileName, which exporta then reads, so the first must succeed
 * before the second runs. The two static hooks let tests replace the dialog's answer and the
 * opener.
 */
#include "ComandoPdf.h"

#include "DlgSistema.h"
#include "OpenFileDialog.h"
#include "reports/PdfWriter.h"
#include "reports/RelatoriosRemessa.h"
#include "support/Destino.h"
#include "support/Sis.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// Set by tests: taken by the next export in place of the save dialog.
std::optional<QString> s_proximoArquivo;
std::function<void(const QString &)> s_abridor;

constexpr int kNormal = 1; // SW_SHOWNORMAL

} // namespace

void TComandoPdf::setProximoArquivo(std::optional<QString> caminho) { s_proximoArquivo = std::move(caminho); }

void TComandoPdf::setAbridor(std::function<void(const QString &)> abridor) { s_abridor = std::move(abridor); }

bool TComandoPdf::frxPDFExport1BeforeExport(QWidget *parent)
{
    QString escolhido;
    if (s_proximoArquivo) {
        // std::exchange hands over the path and clears the hook in one step, so it answers a
        // single dialog only.
        escolhido = *std::exchange(s_proximoArquivo, std::nullopt);
    } else {
        QFileDialog SaveDialogListagem(parent, QStringLiteral("Criação da Listagem Impressa em PDF"),
                                       QFileInfo(FileName).absolutePath(),
                                       QStringLiteral("Arquivo da Listagem (*.pdf)"));
        SaveDialogListagem.setAcceptMode(QFileDialog::AcceptSave);
        OpenFileDialog::setPortugueseTexts(SaveDialogListagem);
        SaveDialogListagem.setDefaultSuffix(QStringLiteral("pdf"));
        // An existing file is accepted without a question; exporta writes over it.
        SaveDialogListagem.setOption(QFileDialog::DontConfirmOverwrite);
        if (!FileName.isEmpty())
            SaveDialogListagem.selectFile(FileName);
        // A cancelled dialog, or one with no selection, leaves escolhido empty and the export is
        // dropped.
        if (SaveDialogListagem.exec() == QDialog::Accepted && !SaveDialogListagem.selectedFiles().isEmpty())
            escolhido = SaveDialogListagem.selectedFiles().constFirst();
    }
    if (escolhido.isEmpty())
        return false;
    // The check runs only when a submission is set; a matching target ends with an error message
    // and FileName unchanged.
    if (!ArquivoRemessa.isEmpty() && TDestino(escolhido).mesmoQue(TDestino(ArquivoRemessa))) {
        Dlg.Erro(MensagemDestinoERemessa(escolhido));
        return false;
    }
    FileName = escolhido;
    return true;
}

bool TComandoPdf::exporta(const report::PreparedReport &relatorio, QWidget *parent)
{
    QProgressDialog progresso(QStringLiteral("Exportando para PDF..."), QStringLiteral("Cancelar"), 0,
                              relatorio.pageCount(), parent);
    progresso.setWindowModality(Qt::WindowModal);
    // The dialog appears only when the export lasts longer than 500 ms.
    progresso.setMinimumDuration(500);
    const Feito gravado = report::writePdf(relatorio, FileName, InfoPdfListagem(), [&](int feitas, int) {
        // On pages 20, 40, 60 and so on the bar moves and events run, so a Cancel click is seen;
        // returning false asks writePdf to stop.
        if (feitas % 20 == 0) {
            progresso.setValue(feitas);
            QApplication::processEvents();
        }
        return !progresso.wasCanceled();
    });
    progresso.reset();
    if (progresso.wasCanceled())
        return false;
    if (!gravado) {
        Dlg.Erro(gravado.falha().mensagem);
        return false;
    }
    // Tests may replace the viewer; otherwise Sis.xOpen gets the file with the normal window
    // state.
    if (s_abridor)
        s_abridor(FileName);
    else
        Sis.xOpen(FileName, kNormal);
    return true;
}
