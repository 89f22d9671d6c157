/*
 * Builds and runs the dialog that edits one fixed-width field. The constructor lays out the value,
 * a remaining-characters line, a warning line and Confirm/Cancel. Each keystroke reaches editado,
 * which gives digitaNoCampo the previous text, the new text and the cursor, and keeps the result
 * in m_anterior as the base for the next edit. atualiza then refreshes the count, the warning and
 * whether Confirm is enabled. pede either shows the dialog modally or, when a test answer is
 * queued, hands the unshown editor to that answer and enters its value as typed text.
 */
#include "EditorCampo.h"

#include "critique/CellText.h"
#include "pipeline/CsvFalhas.h"
#include "pipeline/EdicaoLinha.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <deque>

namespace {

// Test answers, taken front first by pede, one per editor opened; while it is empty the real
// dialog is shown.
std::deque<TEditorCampo::TResposta> g_respostas;

} // namespace

TEditorCampo::TEditorCampo(QWidget *parent, int linha, Coluna coluna, const QString &valor)
    : QDialog(parent), m_coluna(coluna), m_campo(new QLineEdit(this)), m_restantes(new QLabel(this)),
      m_aviso(new QLabel(this))
{
    setObjectName(QStringLiteral("dlg_EditorCampo"));
    const TDefinicaoColuna &d = definicao(coluna);
    setWindowTitle(QStringLiteral("Corrigir %1 da linha %2").arg(tituloColuna(coluna)).arg(linha));
    auto *onde = new QLabel(QStringLiteral("%1, colunas %2 (%3 caractere(s)) da linha %4 do arquivo:")
                                .arg(tituloColuna(coluna), colunasDoCampo(coluna))
                                .arg(d.posicao.width)
                                .arg(linha),
                            this);
    m_campo->setObjectName(QStringLiteral("ed_Valor"));
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::TypeWriter);
    m_campo->setFont(fixa);
    // Room for the field's width in 'M' characters, capped at 50, plus 2: a width of 8 gives 10
    // Ms, a width of 200 gives 52.
    m_campo->setMinimumWidth(
        QFontMetrics(fixa).horizontalAdvance(QString(int(qMin<std::size_t>(d.posicao.width, 50)) + 2, u'M')));
    // The stored value is turned into what the editor can show; its warning reaches the user
    // through the atualiza call at the end of the constructor.
    const TDigitacao inicial = valorParaEditor(valor);
    m_campo->setText(inicial.texto);
    // Must start equal to the shown text, since the first edit is judged against it.
    m_anterior = inicial.texto;
    // Selected whole so that typing replaces the value instead of adding to it.
    m_campo->selectAll();
    m_restantes->setObjectName(QStringLiteral("lb_Restantes"));
    m_aviso->setObjectName(QStringLiteral("lb_Aviso"));
    m_aviso->setWordWrap(true);
    QPalette vermelho = m_aviso->palette();
    vermelho.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    m_aviso->setPalette(vermelho);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_confirmar = botoes->button(QDialogButtonBox::Ok);
    m_confirmar->setText(QStringLiteral("Confirmar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_campo, &QLineEdit::textEdited, this, &TEditorCampo::editado);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(onde);
    layout->addWidget(m_campo);
    layout->addWidget(m_restantes);
    layout->addWidget(m_aviso);
    layout->addWidget(botoes);
    atualiza(inicial.aviso);
}

// Typed or pasted: made fit for the field, the change said under it.
void TEditorCampo::editado()
{
    const TDigitacao d =
        digitaNoCampo(m_anterior, m_campo->text(), m_campo->cursorPosition(), definicao(m_coluna).posicao.width);
    // setText moves the cursor to the end, so it runs only when digitaNoCampo changed the text,
    // and the cursor it chose is put back.
    if (d.texto != m_campo->text()) {
        m_campo->setText(d.texto);
        m_campo->setCursorPosition(int(d.cursor));
    }
    m_anterior = d.texto;
    atualiza(d.aviso);
}

void TEditorCampo::atualiza(const QString &aviso)
{
    const std::size_t largura = definicao(m_coluna).posicao.width;
    // Width 10 and 7 characters give "Restam 3"; at 10 the field is full, and any longer text is
    // also reported as full.
    const qsizetype resta = qsizetype(largura) - m_campo->text().size();
    m_restantes->setText(resta > 0
                             ? QStringLiteral("Restam %1 caractere(s); o resto do campo fica em branco.").arg(resta)
                             : QStringLiteral("O campo está cheio (%1 caractere(s)).").arg(largura));
    // A character the file held that the field refuses is said until it is gone.
    QString texto = aviso;
    // With no warning from the edit itself but a refused character still present, the warning is
    // rebuilt from the text, so it stays until that character is gone.
    if (texto.isEmpty() && !confirmavel())
        texto = valorParaEditor(m_campo->text()).aviso;
    m_aviso->setText(texto);
    m_aviso->setVisible(!texto.isEmpty());
    // Follows the same test as pede, so the dialog and the test path refuse the same values.
    m_confirmar->setEnabled(confirmavel());
    // Tall enough for the whole message at the width the dialog has.
    if (isVisible()) {
        // Activated first so that the height reflects the new label text; the dialog only ever
        // grows here, never shrinks.
        layout()->activate();
        resize(width(), qMax(height(), layout()->totalHeightForWidth(width())));
    }
}

bool TEditorCampo::confirmavel() const
{
    return !caractereRecusado(m_campo->text());
}

QString TEditorCampo::valor() const
{
    return m_campo->text();
}

std::optional<QString> TEditorCampo::pede(QWidget *parent, int linha, Coluna coluna, const QString &valor)
{
    // Built in both paths, so a test answer inspects the same widgets and starting value the user
    // would see.
    TEditorCampo editor(parent, linha, coluna, valor);
    if (!g_respostas.empty()) {
        const TResposta resposta = std::move(g_respostas.front());
        g_respostas.pop_front();
        // An empty answer stands for Cancel.
        const std::optional<QString> dada = resposta(editor);
        if (!dada)
            return std::nullopt;
        // Typed over the whole value, as a user would.
        if (*dada != editor.valor()) {
            editor.m_campo->selectAll();
            editor.m_campo->insert(*dada);
        }
        // A value holding a refused character is dropped as if cancelled, just as Confirm would
        // stay disabled.
        if (!editor.confirmavel())
            return std::nullopt;
        return editor.valor();
    }
    // Esc, Cancel or closing the window all give nothing.
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.valor();
}

void TEditorCampo::setNextAnswer(TResposta resposta)
{
    // Each call queues one answer; several editors opened in one test take them in order.
    g_respostas.push_back(std::move(resposta));
}

void TEditorCampo::resetForTests()
{
    // Drops answers left unused, so a later test does not get them.
    g_respostas.clear();
}
