/*
 * A modal print preview for a report: it prepares the report's pages, shows them in a page view
 * and offers zoom, page navigation, text search, page setup, printing and, when given an exporter,
 * PDF export. The static exibe builds a maximised dialog on the stack and runs it until closed.
 * The prepared pages live in m_preparado, and the view holds a pointer to them, so each
 * re-preparation must be followed by handing the view the new pages. Two file-scope settings act
 * on later previews: a hook called once each dialog is shown, and a one-shot PDF file that
 * replaces the next print dialog.
 */
#include "VisualizacaoRelatorio.h"
#include "SisException.h"

#include "ComandoPdf.h"
#include "PageSetupDialog.h"
#include "ReportPageView.h"
#include "support/Clock.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Called with every preview once its event loop runs; it stays set until replaced.
std::function<void(TVisualizacaoRelatorio &)> s_aoExibir;
// When set, the next imprime writes this PDF without a dialog and clears it, so only one print is
// redirected.
std::optional<QString> s_proximaImpressao;

// The preset percentages listed in the zoom box.
const int kZooms[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};
// Negative item data tells the two fitted zooms apart from any percentage.
constexpr int kLarguraPagina = -1;
constexpr int kPaginaInteira = -2;

// Plain text of a text item for searching: rich text goes through QTextDocument; simple text is
// escaped unless its object marks it as HTML, so a literal "<" is matched as written, then the
// parsed runs are joined.
QString textoSimples(const report::Primitive &item)
{
    if (item.kind == report::Primitive::Kind::RichText) {
        QTextDocument doc;
        doc.setHtml(item.text);
        return doc.toPlainText();
    }
    QString texto;
    for (const report::TextRun &run : report::parseSimpleHtml(item.object->html ? item.text : item.text.toHtmlEscaped()))
        texto += run.text;
    return texto;
}

} // namespace

void TVisualizacaoRelatorio::setAoExibir(std::function<void(TVisualizacaoRelatorio &)> gancho)
{
    s_aoExibir = std::move(gancho);
}

void TVisualizacaoRelatorio::setProximaImpressao(std::optional<QString> arquivoPdf)
{
    s_proximaImpressao = std::move(arquivoPdf);
}

void TVisualizacaoRelatorio::exibe(TRelatorio &relatorio, TComandoPdf *exportacao, QWidget *parent)
{
    // exec blocks until the dialog closes, so relatorio and exportacao only need to outlive this
    // call.
    TVisualizacaoRelatorio janela(relatorio, exportacao, parent);
    janela.setWindowState(Qt::WindowMaximized);
    if (s_aoExibir)
        QTimer::singleShot(0, &janela, [&janela] { s_aoExibir(janela); });
    janela.exec();
}

TVisualizacaoRelatorio::TVisualizacaoRelatorio(TRelatorio &relatorio, TComandoPdf *exportacao, QWidget *parent)
    : QDialog(parent), m_relatorio(relatorio), m_exportacao(exportacao), m_view(new ReportPageView(this))
{
    setWindowTitle(QStringLiteral("Visualização de impressão"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // Pages are prepared before the view is handed them by setReport below; a failure while
    // preparing leaves the constructor by exception.
    prepara();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Must follow the layout's creation, since montaBarra adds the toolbar to layout(), placing it
    // above the view.
    montaBarra();
    layout->addWidget(m_view, 1);
    m_situacao = new QLabel(this);
    layout->addWidget(m_situacao);
    connect(m_view, &ReportPageView::currentPageChanged, this, &TVisualizacaoRelatorio::paginaMudou);
    connect(m_view, &ReportPageView::zoomRequested, this, [this](double fator) { defineZoom(m_view->zoom() * fator); });
    m_view->setFocus();
    m_view->setReport(&*m_preparado);
    // Starts at the report's stored preview zoom and brings the combo in line with it.
    defineZoom(m_relatorio.zoomPreview);
    // Fills the page spin box and the total for the first page.
    paginaMudou(0);
}

void TVisualizacaoRelatorio::prepara()
{
    // Reset first, so if preparing throws the old pages are already gone rather than
    // half-replaced.
    m_preparado.reset();
    m_preparado.emplace(
        exigeValor(report::PreparedReport::prepare(m_relatorio.definicao(), *m_relatorio.fonte(), Clock::now())));
}

void TVisualizacaoRelatorio::montaBarra()
{
    auto *barra = new QToolBar(this);
    barra->addAction(QStringLiteral("Imprimir"), QKeySequence::Print, this, &TVisualizacaoRelatorio::imprime);
    barra->addSeparator();
    m_zoom = new QComboBox(barra);
    for (int z : kZooms)
        m_zoom->addItem(QStringLiteral("%1 %").arg(z), z);
    m_zoom->addItem(QStringLiteral("Largura da página"), kLarguraPagina);
    m_zoom->addItem(QStringLiteral("Página inteira"), kPaginaInteira);
    // activated fires only on a user's choice, not on setCurrentIndex from defineZoom, so the two
    // do not call each other.
    connect(m_zoom, &QComboBox::activated, this, &TVisualizacaoRelatorio::zoomEscolhido);
    barra->addWidget(m_zoom);
    // Each step divides or multiplies by 1.25: from 100% one "+" gives 125%, a second gives about
    // 156%.
    barra->addAction(QStringLiteral("−"), QKeySequence::ZoomOut, this, [this] { defineZoom(m_view->zoom() / 1.25); });
    barra->addAction(QStringLiteral("+"), QKeySequence::ZoomIn, this, [this] { defineZoom(m_view->zoom() * 1.25); });
    barra->addSeparator();
    m_busca = new QLineEdit(barra);
    m_busca->setPlaceholderText(QStringLiteral("Localizar"));
    m_busca->setMaximumWidth(220);
    connect(m_busca, &QLineEdit::returnPressed, this, &TVisualizacaoRelatorio::localiza);
    // Editing the search restarts it on the current page, before its first item, since the next
    // search starts at m_achadoItem + 1.
    connect(m_busca, &QLineEdit::textChanged, this, [this] { m_achadoPagina = m_view->currentPage(), m_achadoItem = -1; });
    barra->addWidget(m_busca);
    barra->addAction(QStringLiteral("Localizar"), QKeySequence::FindNext, this, &TVisualizacaoRelatorio::localiza);
    barra->addSeparator();
    barra->addAction(QStringLiteral("Configurar página"), this, &TVisualizacaoRelatorio::configuraPagina);
    barra->addSeparator();
    barra->addAction(QStringLiteral("|◀"), this, [this] { m_view->goToPage(0); });
    barra->addAction(QStringLiteral("◀"), this, [this] { m_view->goToPage(m_view->currentPage() - 1); });
    m_pagina = new QSpinBox(barra);
    // With tracking off the value changes only on Enter or focus loss, so typing "12" does not
    // first jump to page 1.
    m_pagina->setKeyboardTracking(false);
    // The spin box counts from 1, the view from 0.
    connect(m_pagina, &QSpinBox::valueChanged, this, [this](int p) { m_view->goToPage(p - 1); });
    barra->addWidget(m_pagina);
    m_total = new QLabel(barra);
    barra->addWidget(m_total);
    barra->addAction(QStringLiteral("▶"), this, [this] { m_view->goToPage(m_view->currentPage() + 1); });
    barra->addAction(QStringLiteral("▶|"), this, [this] { m_view->goToPage(quantidadePaginas() - 1); });
    barra->addSeparator();
    if (m_exportacao)
        barra->addAction(QStringLiteral("Exportar PDF"), this, &TVisualizacaoRelatorio::exportaPdf);
    barra->addAction(QStringLiteral("Fechar"), this, &QDialog::reject);
    layout()->addWidget(barra);
}

void TVisualizacaoRelatorio::paginaMudou(int pagina)
{
    // Stops setValue below from sending the view to a page again through valueChanged.
    const QSignalBlocker bloqueio(m_pagina);
    // The lower bound of 1 keeps the range valid even with no pages.
    m_pagina->setRange(1, std::max(1, quantidadePaginas()));
    m_pagina->setValue(pagina + 1);
    m_total->setText(QStringLiteral(" de %1 ").arg(quantidadePaginas()));
}

void TVisualizacaoRelatorio::defineZoom(double zoom)
{
    m_view->setZoom(zoom);
    // The percentage is read back from the view, and a preset is selected only when it matches
    // exactly: 1.25 selects "125 %", while 1.5625 shows "156 %".
    m_zoom->setCurrentText(QStringLiteral("%1 %").arg(qRound(m_view->zoom() * 100)));
    const int indice = m_zoom->findData(qRound(m_view->zoom() * 100));
    if (indice >= 0)
        m_zoom->setCurrentIndex(indice);
}

void TVisualizacaoRelatorio::zoomEscolhido(int indice)
{
    const int valor = m_zoom->itemData(indice).toInt();
    // The fitted zooms ask the view for the factor that fits the current page.
    if (valor == kLarguraPagina)
        m_view->setZoom(m_view->pageWidthZoom());
    else if (valor == kPaginaInteira)
        m_view->setZoom(m_view->wholePageZoom());
    else
        m_view->setZoom(valor / 100.0);
}

void TVisualizacaoRelatorio::localiza()
{
    const QString procurado = m_busca->text();
    // An empty search or no prepared pages does nothing.
    if (procurado.isEmpty() || !m_preparado)
        return;
    const int total = quantidadePaginas();
    // The starting page is visited twice: first after the last hit, and again on the final step
    // from its start. With 3 pages and a hit on page 1 item 4, it scans page 1 from item 5, then
    // pages 2 and 0, then page 1 from item 0.
    for (int passo = 0; passo <= total; ++passo) {
        const int pagina = (m_achadoPagina + passo) % total;
        const report::Page p = m_preparado->page(pagina);
        const int inicio = passo == 0 ? m_achadoItem + 1 : 0;
        for (int i = inicio; i < int(p.items.size()); ++i) {
            const report::Primitive &item = p.items[std::size_t(i)];
            if ((item.kind == report::Primitive::Kind::Text || item.kind == report::Primitive::Kind::RichText) &&
                textoSimples(item).contains(procurado, Qt::CaseInsensitive)) {
                m_achadoPagina = pagina;
                m_achadoItem = i;
                m_view->setHighlight(pagina, item.rect);
                m_situacao->setText(QStringLiteral("Página %1").arg(pagina + 1));
                return;
            }
        }
    }
    // -1 clears any highlight from an earlier hit.
    m_view->setHighlight(-1, {});
    m_situacao->setText(QStringLiteral("Texto não encontrado: ") + procurado);
}

void TVisualizacaoRelatorio::configuraPagina()
{
    // The definition is changed in place, so the new paper and margins stay with the report after
    // this dialog closes.
    report::ReportDefinition &d = m_relatorio.definicao();
    PageSetupDialog dialogo(d.pageMm, d.marginsMm, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    d.pageMm = dialogo.paperMm();
    d.marginsMm = dialogo.marginsMm();
    // The old pages are destroyed here, so the view must be given the new ones at once.
    prepara();
    m_view->setReport(&*m_preparado);
    // Refreshes the spin box and total, which may have changed with the new paper size.
    paginaMudou(0);
}

void TVisualizacaoRelatorio::imprime()
{
    QPrinter impressora(QPrinter::HighResolution);
    // Full page puts the painter's origin at the paper's corner, so positions from the prepared
    // pages are kept as they are.
    impressora.setFullPage(true);
    impressora.setCopyCount(m_relatorio.copias);
    const QSizeF papel = m_preparado->pageSizeMm();
    // Paper comes from the prepared pages, portrait, with no printer margins.
    impressora.setPageLayout(QPageLayout(QPageSize(papel, QPageSize::Millimeter), QPageLayout::Portrait, {}));
    int primeira = 0, ultima = quantidadePaginas() - 1;
    if (s_proximaImpressao) {
        impressora.setOutputFormat(QPrinter::PdfFormat);
        // exchange hands over the file name and clears the setting in one step.
        impressora.setOutputFileName(*std::exchange(s_proximaImpressao, std::nullopt));
    } else {
        QPrintDialog dialogo(&impressora, this);
        dialogo.setMinMax(1, quantidadePaginas());
        if (dialogo.exec() != QDialog::Accepted)
            return;
        // The dialog's page numbers count from 1: pages 2 to 5 print indices 1 to 4, capped at the
        // last page.
        if (impressora.printRange() == QPrinter::PageRange) {
            primeira = std::max(0, impressora.fromPage() - 1);
            ultima = std::min(ultima, impressora.toPage() - 1);
        }
    }
    // The range ends at ultima + 1 so the final setValue completes it; the dialog only appears if
    // printing lasts over 500 ms.
    QProgressDialog progresso(QStringLiteral("Imprimindo..."), QStringLiteral("Cancelar"), primeira, ultima + 1, this);
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(500);
    QPainter painter(&impressora);
    report::PagePainter pintor;
    for (int i = primeira; i <= ultima && !progresso.wasCanceled(); ++i) {
        // A new page only between pages, so the first page prints on the sheet QPainter began.
        if (i > primeira)
            impressora.newPage();
        // Converts millimetres to device dots: at 1200 dpi, 1200 / 25.4 gives about 47.2 dots per
        // mm.
        pintor.paint(painter, m_preparado->page(i), impressora.resolution() / 25.4);
        progresso.setValue(i + 1);
    }
}

void TVisualizacaoRelatorio::exportaPdf()
{
    if (!m_exportacao || !m_exportacao->frxPDFExport1BeforeExport(this))
        return; // cancelled: nothing written, nothing said, the preview stays
    // Exports the same prepared pages shown, including any page setup made in this dialog.
    m_exportacao->exporta(*m_preparado, this);
}
