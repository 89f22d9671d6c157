/*
 * Keeps the current report, its PDF export command and the preview's parent in file-level pointers
 * that Report sets and Variable and Preview read. Until Report has been called, both return false.
 * Preview sets zoom and copies only for the duration of the preview and then restores them.
 */
#include "Fast.h"
#include "SisException.h"

#include "VisualizacaoRelatorio.h"
#include "reports/Relatorio.h"
#include "support/Log.h"

#include <exception>

namespace {

TRelatorio *s_atual = nullptr;
TComandoPdf *s_exportacao = nullptr;
QWidget *s_pai = nullptr;

} // namespace

void TFast::Report(TRelatorio *aReport, TComandoPdf *exportacao, QWidget *parent)
{
    s_atual = aReport;
    s_exportacao = exportacao;
    s_pai = parent;
}

bool TFast::Variable(const QString &aName, const QString &aValue)
{
    if (!s_atual || aName.isEmpty())
        return false;
    s_atual->definicao().variables[aName] = aValue;
    return true;
}

bool TFast::Preview(int aCopies, double aZoom)
{
    if (!s_atual)
        return false;
    TRelatorio &relatorio = *s_atual;
    const double zoomAnterior = relatorio.zoomPreview;
    // aZoom is a percentage: 150 becomes 1.5.
    relatorio.zoomPreview = aZoom / 100;
    relatorio.copias = aCopies > 0 ? aCopies : 1;
    QString erro;
    try {
        // A report without a data source fails like any other error instead of previewing empty.
        if (!relatorio.fonte())
            throw ESisErro(QStringLiteral("O relatório não tem dados."));
        TVisualizacaoRelatorio::exibe(relatorio, s_exportacao, s_pai);
    } catch (const ESisErro &e) {
        erro = e.mensagem();
    } catch (const std::exception &e) {
        erro = QString::fromLocal8Bit(e.what());
    }
    // Reached after success and after a caught error alike; the copies go back to 1, not to their
    // earlier value.
    relatorio.zoomPreview = zoomAnterior;
    relatorio.copias = 1;
    if (erro.isEmpty())
        return true;
    GravarLogDiario(QStringLiteral("Fast.Preview: ") + erro);
    return false;
}
