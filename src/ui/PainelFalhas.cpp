#include "PainelFalhas.h"

#include "pipeline/CsvFalhas.h"
#include "pipeline/ExplicaFalha.h"
#include "support/Fmt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPapelCodigo = Qt::UserRole + 1;

} // namespace

TPainelFalhas::TPainelFalhas(QWidget *parent)
    : QFrame(parent), m_resumo(new QLabel(this)), m_soComFalha(new QCheckBox(this)), m_lista(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("pl_Falhas"));
    setFrameShape(QFrame::StyledPanel);
    auto *titulo = new QLabel(QStringLiteral("<b>Falhas por código</b>"), this);
    m_resumo->setObjectName(QStringLiteral("lb_ResumoFalhas"));
    m_resumo->setTextFormat(Qt::PlainText);
    m_soComFalha->setObjectName(QStringLiteral("ck_SoComFalha"));
    m_soComFalha->setText(QStringLiteral("Somente registros com falha"));
    auto *fechar = new QToolButton(this);
    fechar->setObjectName(QStringLiteral("bt_FecharFalhas"));
    fechar->setText(QStringLiteral("\u2715"));
    fechar->setAutoRaise(true);
    fechar->setToolTip(QStringLiteral("Fechar o painel e mostrar todas as linhas"));
    fechar->setFocusPolicy(Qt::NoFocus);

    m_lista->setObjectName(QStringLiteral("tv_Falhas"));
    m_lista->setColumnCount(3);
    m_lista->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Registros")});
    m_lista->setRootIsDecorated(false);
    m_lista->setUniformRowHeights(true);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->header()->setStretchLastSection(false);
    m_lista->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_lista->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_lista->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // The counts say what they count ("2 registros"): no header row taking the grid's room.
    m_lista->setHeaderHidden(true);
    // An ignored horizontal policy lets a long summary be cut rather than widen the panel.
    m_resumo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_resumo->setToolTip(QStringLiteral(
        "Não entram na listagem: os registros que a carga deixou de fora (\"Estudantes Não OK\" no resumo).\n"
        "Têm alguma marca: os registros com ao menos um código de erro. Um registro pode entrar na listagem\n"
        "e ter uma marca (por exemplo, sem matrícula)."));

    auto *topo = new QHBoxLayout;
    topo->addWidget(titulo);
    topo->addSpacing(12);
    topo->addWidget(m_resumo, 1);
    topo->addWidget(m_soComFalha);
    topo->addWidget(fechar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(2);
    layout->addLayout(topo);
    layout->addWidget(m_lista);

    // The clearing and refilling in mostra does not reach these, since both widgets are blocked
    // there.
    connect(m_lista, &QTreeWidget::currentItemChanged, this, [this] { avisa(); });
    connect(m_soComFalha, &QCheckBox::toggled, this, [this] { avisa(); });
    connect(fechar, &QToolButton::clicked, this, [this] {
        hide();
        emit fechado();
    });
    hide();
}

namespace {

// Grouped as the summary beside the panel writes them ("41.655").
QString numero(std::int64_t n)
{
    return Fmt.Thousands(std::int32_t(n));
}

QString registros(std::int64_t n)
{
    // Exactly one takes the singular; any other count, zero included, takes the plural with
    // thousands grouped, as in 41.655 registros.
    return n == 1 ? QStringLiteral("1 registro") : QStringLiteral("%1 registros").arg(numero(n));
}

} // namespace

void TPainelFalhas::mostra(const TContagemFalhas &contagem, std::int64_t foraDaListagem)
{
    {
        const QSignalBlocker semLista(m_lista);
        const QSignalBlocker semToggle(m_soComFalha);
        m_lista->clear();
        auto *todos = new QTreeWidgetItem(m_lista, {QString(), QStringLiteral("Todos"), QString()});
        todos->setData(0, kPapelCodigo, -1);
        // Codes with no record are left out, so escolhe returns false for them; porCodigo is
        // indexed by the code value itself.
        for (const TCodigoErro &c : kCodigosErro) {
            const std::int64_t n = contagem.porCodigo[std::size_t(c.codigo)];
            if (n == 0)
                continue;
            const std::string_view descricao = descricaoCodigo(c.codigo);
            auto *item = new QTreeWidgetItem(m_lista, {QString::number(c.codigo),
                                                       QString::fromUtf8(descricao.data(), qsizetype(descricao.size())),
                                                       registros(n)});
            item->setData(0, kPapelCodigo, c.codigo);
            item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            item->setToolTip(1, legendaCodigo(c.codigo));
        }
        m_lista->setCurrentItem(todos);
        m_soComFalha->setChecked(false);
    }
    // Smaller than a scroll area likes to be: two rows, the rest scrolls.
    m_lista->setMinimumHeight(2 * m_lista->sizeHintForRow(0) + 2 * m_lista->frameWidth());
    // Two numbers for two questions, each said in words: the summary's count and the markers'.
    const std::int64_t marcados = contagem.registrosComFalha;
    // Each half picks singular or plural by its own count: 1 and 3 give "1 registro não entra na
    // listagem; 3 têm alguma marca de erro."
    m_resumo->setText(
        registros(foraDaListagem) +
        (foraDaListagem == 1 ? QStringLiteral(" não entra na listagem; ")
                             : QStringLiteral(" não entram na listagem; ")) +
        numero(marcados) +
        (marcados == 1 ? QStringLiteral(" tem alguma marca de erro.") : QStringLiteral(" têm alguma marca de erro.")));
    show();
}

int TPainelFalhas::alturaPara(int linhas) const
{
    // Row height comes from the first row when the list has one, otherwise from the font height
    // plus 4 pixels.
    const int linha = m_lista->topLevelItemCount() > 0 ? m_lista->sizeHintForRow(0) : fontMetrics().height() + 4;
    const QMargins margens = layout()->contentsMargins();
    // The first layout item is the heading row: title, summary, toggle and close button.
    const int topo = layout()->itemAt(0)->sizeHint().height();
    // Adds, top to bottom: the layout margins, the heading, the spacing before the list, the
    // list's frame on both sides, the rows, and the panel's own frame on both sides.
    return margens.top() + topo + layout()->spacing() + 2 * m_lista->frameWidth() + linhas * linha + margens.bottom() +
           2 * frameWidth();
}

int TPainelFalhas::codigo() const
{
    const QTreeWidgetItem *item = m_lista->currentItem();
    return item ? item->data(0, kPapelCodigo).toInt() : -1;
}

bool TPainelFalhas::soComFalha() const
{
    return m_soComFalha->isChecked();
}

bool TPainelFalhas::escolhe(int codigo)
{
    // A linear search over the listed rows; choosing one emits through avisa as a click does,
    // unless that row is already current.
    for (int i = 0; i < m_lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_lista->topLevelItem(i);
        if (item->data(0, kPapelCodigo).toInt() == codigo) {
            m_lista->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void TPainelFalhas::setSoComFalha(bool so)
{
    // Emits through avisa only when the checked state actually changes.
    m_soComFalha->setChecked(so);
}

void TPainelFalhas::avisa()
{
    // A code's rows are all faulty: the toggle only matters for "Todos".
    m_soComFalha->setEnabled(codigo() < 0);
    emit filtroMudou(codigo(), soComFalha());
}
