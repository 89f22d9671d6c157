/*
 * Turns the load's progress calls into screen updates: calls between pacer ticks return at once,
 * and a due tick repaints the labels, clock and bar, then runs pending events.
 */
#include "MostradorCarga.h"

#include "IndicadorCarga.h"

#include "support/Win1252.h"

#include <QLabel>
#include <QProgressBar>

TMostradorCarga::TMostradorCarga(QLabel *lb_Quantidade, QLabel *lb_NomeAluno, TRelogioCarga *lb_Carregando,
                                 QProgressBar *pBar)
    : m_quantidade(lb_Quantidade), m_nome(lb_NomeAluno), m_relogio(lb_Carregando), m_barra(pBar)
{
    m_barra->setRange(0, 1000);
    m_barra->setValue(0);
}

bool TMostradorCarga::operator()(std::int64_t feitos, std::string_view nome, double lido)
{
    if (m_cancelada)
        return false;
    if (!m_pacer.due())
        return true;
    m_quantidade->setText(QString::number(feitos));
    m_nome->setText(Win1252::toUnicode(nome));
    m_relogio->avanca();
    // Thousandths, matching the 0 to 1000 range set in the constructor: lido 0.4375 shows as 437.
    m_barra->setValue(int(lido * 1000));
    ++m_repinturas;
    ProgressPacer::yield();
    return !m_cancelada; // Esc may have come in while the window ran its events
}
