/*
 * Moves the grid's current cell by fault markers or by file line, working in shown (filtered) row
 * numbers and converting through the filter to model rows when asking whether a record is faulty.
 * The key handlers run through runCommand, and every move ends in seleciona, which keeps the
 * current column and centres the row.
 */
#include "NavegacaoFalhas.h"

#include "Command.h"
#include "FiltroGrade.h"
#include "GradeEstudantes.h"
#include "ModeloEstudantes.h"
#include "PerguntaLinha.h"

#include <QShortcut>

TNavegacaoFalhas::TNavegacaoFalhas(TGradeEstudantes *grade, TComFalha comFalha, TMensagem mensagem)
    : QObject(grade), m_grade(grade), m_comFalha(std::move(comFalha)), m_mensagem(std::move(mensagem))
{
}

void TNavegacaoFalhas::instalaTeclas(QWidget *janela)
{
    const auto tecla = [&](QKeySequence sequencia, auto acao) {
        auto *atalho = new QShortcut(sequencia, janela);
        atalho->setContext(Qt::WindowShortcut);
        connect(atalho, &QShortcut::activated, this, [acao] { runCommand("QShortcut", acao); });
    };
    tecla(QKeySequence(Qt::Key_F3), [this] { proxima(false); });
    tecla(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { proxima(true); });
    tecla(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { pedeLinha(); });
}

bool TNavegacaoFalhas::proxima(bool paraTras)
{
    const TFiltroGrade *filtro = m_grade->filtro();
    const int total = filtro->rowCount();
    // With no current cell the start sits just outside the ends (-1 forward, total backward), so
    // the first step lands on row 0 or the last row and no wrap message is shown.
    const int atual = m_grade->currentIndex().isValid() ? m_grade->currentIndex().row() : (paraTras ? total : -1);
    const int passo = paraTras ? -1 : 1;
    for (int k = 1; k <= total; ++k) {
        // Adding total before the second modulo keeps backward steps non-negative: with total 5,
        // atual 0 going back, (0-1)%5 is -1 and (-1+5)%5 gives 4. An empty grid skips the loop, so
        // there is no division by zero.
        const int linha = ((atual + passo * k) % total + total) % total;
        if (!m_comFalha(filtro->linhaDoModelo(linha)))
            continue;
        seleciona(linha);
        // A row found at or behind the start, in the search direction, means the search went round
        // an end; at k equal to total the current row itself is checked last.
        const bool deuVolta = paraTras ? linha >= atual : linha <= atual;
        m_mensagem(deuVolta ? (paraTras ? QStringLiteral("Busca recomeçada do fim da grade.")
                                        : QStringLiteral("Busca recomeçada do início da grade."))
                            : QString());
        return true;
    }
    m_mensagem(QStringLiteral("Nenhum registro com falha na grade."));
    return false;
}

void TNavegacaoFalhas::pedeLinha()
{
    const TFiltroGrade *filtro = m_grade->filtro();
    const int maximo = m_grade->modelo()->rowCount();
    if (maximo == 0)
        return;
    // The shown row converted to the 1-based file line, proposed as the dialog's default.
    const int atual = filtro->linhaDoModelo(m_grade->currentIndex().row()) + 1;
    if (const std::optional<int> linha = PerguntaLinha::pede(m_grade->window(), atual, maximo))
        vaiParaLinha(*linha);
}

bool TNavegacaoFalhas::vaiParaLinha(int linhaArquivo)
{
    const int linha = m_grade->filtro()->linhaMostrada(linhaArquivo - 1);
    if (linha < 0) {
        m_mensagem(QStringLiteral("A linha %1 não está entre as mostradas na grade.").arg(linhaArquivo));
        return false;
    }
    seleciona(linha);
    m_mensagem(QString());
    return true;
}

void TNavegacaoFalhas::seleciona(int linhaMostrada)
{
    const int coluna = qMax(0, m_grade->currentIndex().column());
    const QModelIndex alvo = m_grade->model()->index(linhaMostrada, coluna);
    m_grade->setCurrentIndex(alvo);
    m_grade->scrollTo(alvo, QAbstractItemView::PositionAtCenter);
}
