#pragma once

#include "ProgressPacer.h"

#include <cstdint>
#include <string_view>

class QLabel;
class QProgressBar;
class TRelogioCarga;

// The load's progress on screen: the count, the current name, the clock and the bar (the part of
// the file read), repainted and the event loop run about every 30 ms (a repaint per line would
// cost the load more than it does). The clock moves one face per repaint.
class TMostradorCarga
{
public:
    TMostradorCarga(QLabel *lb_Quantidade, QLabel *lb_NomeAluno, TRelogioCarga *lb_Carregando, QProgressBar *pBar);

    // One line about to be judged: lines done before it, its name (Windows-1252) and the part of
    // the file read (0 to 1). False once the user asked to cancel.
    bool operator()(std::int64_t feitos, std::string_view nome, double lido);
    // The load stops at its next progress call.
    void cancela() { m_cancelada = true; }
    // How many times the labels were repainted.
    int repinturas() const { return m_repinturas; }

private:
    ProgressPacer m_pacer;
    QLabel *m_quantidade;
    QLabel *m_nome;
    TRelogioCarga *m_relogio;
    QProgressBar *m_barra;
    int m_repinturas = 0;
    bool m_cancelada = false;
};
