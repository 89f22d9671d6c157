#pragma once

#include "critique/ContagemFalhas.h"
#include "critique/ContextoRegras.h"
#include "submission/TNodeEstudante.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QStatusBar;
class QTimer;
class QWidget;
class TGradeEstudantes;
class TNavegacaoFalhas;
class TPainelFalhas;
class TRemessaCarregada;
struct TLinhaMudada;

// The tools for finding faults in the main window's grid: moving from fault to fault, and after
// a critique the counts per code whose choice filters the rows (the rows then carry their line
// numbers); the grid's context menu exports the faulty cells as a CSV table. The window places
// the panel and tells when a load or a critique ends.
class TFerramentasGrade final : public QObject
{
    Q_OBJECT

public:
    TFerramentasGrade(QWidget *janela, TGradeEstudantes *grade, const TRemessaCarregada &remessa, QStatusBar *barra);

    TPainelFalhas *painel() const { return m_painel; }
    TNavegacaoFalhas *navegacao() const { return m_navegacao; }

    // Whether the idle pass of the quick test over the loaded rows has ended.
    bool vereditosProntos() const;
    // A critique ran on the rows shown; its counts, kept up to date by the edits since.
    bool criticada() const { return m_criticada; }
    const TContagemFalhas &contagem() const { return m_contagem; }

    // The critique went through: the records carry their verdict; every row, and the counts when
    // some record is faulty.
    void aposCritica();
    // No file, or a new one: every row, no panel.
    void limpa();
    // An edit judged these lines again: F3's answers, the counts and the rows shown follow.
    void linhasJulgadasDeNovo(const std::vector<TLinhaMudada> &linhas);

    // The grid's context menu (its caller owns it), with the action that mends a line's length.
    QMenu *menuDaGrade(QWidget *pai);
    void setAjustaTamanho(QAction *acao) { m_ajustaTamanho = acao; }
    // Opens it at a point of the grid's viewport, or, from the keyboard (Shift+F10, the Menu
    // key), beside the current cell. A command like the others: refused while the window is busy.
    void abreMenu(const QPoint &noViewport);
    void abreMenuPeloTeclado();

    // Tests: the menu is handed to the hook instead of being shown (null: shown again).
    using TMenuHook = std::function<void(QMenu &menu, const QPoint &global)>;
    static void setMenuHookForTests(TMenuHook hook);
    // Asks where, then writes the faults table of the loaded records; errors leave as exceptions.
    void exportaCsv();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool comFalha(int linha) const;
    void preparaVereditos();
    void aplicaFiltro(int codigo, bool soComFalha);

    QWidget *m_janela;
    TGradeEstudantes *m_grade;
    const TRemessaCarregada &m_remessa;
    QStatusBar *m_barra;
    TPainelFalhas *m_painel;
    TNavegacaoFalhas *m_navegacao;
    TContextoRegras m_contexto = TContextoRegras::atual();
    bool m_criticada = false;
    TContagemFalhas m_contagem; // after a critique, kept up to date by the edits
    // Before a critique: the quick test's answer per row once asked (0 not yet, 1 faulty, 2 not),
    // so going round a large grid again costs nothing.
    mutable std::vector<std::uint8_t> m_veredito;
    mutable TNodeEstudante m_cortado; // where a short line is cut again for a look at its record
    // After a load, the quick test runs over the rows a slice at a time while the window is idle,
    // so that the first F3 on a large file without faults need not walk it all at once.
    QTimer *m_preparo;
    QAction *m_ajustaTamanho = nullptr;
    std::size_t m_preparados = 0;
};
