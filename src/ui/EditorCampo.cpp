#include "EditorCampo.h"

#include "critique/CellText.h"
#include "pipeline/CsvFalhas.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <deque>

namespace {

std::deque<TEditorCampo::TResposta> g_respostas;

qsizetype caracteres(const QString &texto)
{
    qsizetype n = 0;
    for (auto it = texto.cbegin(); it != texto.cend(); ++it) {
        if (!it->isLowSurrogate())
            ++n;
    }
    return n;
}

} // namespace

QString textoParaCampo(const QString &texto, std::size_t largura)
{
    QString limpo;
    std::size_t n = 0;
    for (qsizetype i = 0; i < texto.size() && n < largura; ++i) {
        const QChar c = texto[i];
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFEFF ||
            (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            continue;
        limpo += c;
        if (c.isHighSurrogate() && i + 1 < texto.size())
            limpo += texto[++i];
        ++n;
    }
    return limpo;
}

TEditorCampo::TEditorCampo(QWidget *parent, int linha, Coluna coluna, const QString &valor)
    : QDialog(parent), m_coluna(coluna), m_campo(new QLineEdit(this)), m_restantes(new QLabel(this))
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
    m_campo->setMinimumWidth(
        QFontMetrics(fixa).horizontalAdvance(QString(int(qMin<std::size_t>(d.posicao.width, 50)) + 2, u'M')));
    // The blanks that pad the field come back on their own: the value ends at its last character.
    QString mostrado = valor;
    while (mostrado.endsWith(u' '))
        mostrado.chop(1);
    m_campo->setText(textoParaCampo(mostrado, d.posicao.width));
    m_campo->selectAll();
    m_restantes->setObjectName(QStringLiteral("lb_Restantes"));
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Confirmar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_campo, &QLineEdit::textEdited, this, [this] {
        // Typed or pasted: nothing past the width, no control character.
        const QString limpo = textoParaCampo(m_campo->text(), definicao(m_coluna).posicao.width);
        if (limpo != m_campo->text()) {
            const int cursor = m_campo->cursorPosition();
            m_campo->setText(limpo);
            m_campo->setCursorPosition(qMin(cursor, int(limpo.size())));
        }
        atualiza();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(onde);
    layout->addWidget(m_campo);
    layout->addWidget(m_restantes);
    layout->addWidget(botoes);
    atualiza();
}

void TEditorCampo::atualiza()
{
    const qsizetype resta = qsizetype(definicao(m_coluna).posicao.width) - caracteres(m_campo->text());
    m_restantes->setText(QStringLiteral("Restam %1 caractere(s); o resto do campo fica em branco.").arg(resta));
}

QString TEditorCampo::valor() const
{
    return textoParaCampo(m_campo->text(), definicao(m_coluna).posicao.width);
}

std::optional<QString> TEditorCampo::pede(QWidget *parent, int linha, Coluna coluna, const QString &valor)
{
    TEditorCampo editor(parent, linha, coluna, valor);
    if (!g_respostas.empty()) {
        const TResposta resposta = std::move(g_respostas.front());
        g_respostas.pop_front();
        const std::optional<QString> dada = resposta(editor);
        if (!dada)
            return std::nullopt;
        return textoParaCampo(*dada, definicao(coluna).posicao.width);
    }
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.valor();
}

void TEditorCampo::setNextAnswer(TResposta resposta)
{
    g_respostas.push_back(std::move(resposta));
}

void TEditorCampo::resetForTests()
{
    g_respostas.clear();
}
