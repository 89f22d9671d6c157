#pragma once

#include "pipeline/RemessaCarregada.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QStatusBar;
class QTimer;
class QUndoStack;
class QWidget;
class TFerramentasGrade;
class TGradeEstudantes;

// Fixing the loaded submission in the grid: a field's editor (F2, Enter, double click), mending a
// line's length (code 17), undo and redo (Ctrl+Z, Ctrl+Y), and the corrected copy (Ctrl+S) with
// its changes table. Every edit is judged again at once as the load judges a line; the grid, the
// fault tools and the counts follow. Each is a command like the others: refused while the window
// is busy.
class TEdicaoGrade final : public QObject
{
    Q_OBJECT

public:
    TEdicaoGrade(QWidget *janela, TGradeEstudantes *grade, TRemessaCarregada &remessa, TFerramentasGrade *ferramentas,
                 QStatusBar *barra);
    ~TEdicaoGrade() override;

    // Opens the copy just saved as F8 would.
    void setAbreCopia(std::function<void(const QString &caminho)> abre) { m_abreCopia = std::move(abre); }

    // Edits not yet saved in a copy that leave some line other than the file's.
    bool alterada() const;
    // No edit to keep: a new file, or the window cleared.
    void esquece();
    // When there are unsaved edits, asks whether to discard them: true to go on.
    bool podeDescartar();

    // Commands (through runCommand); errors leave as exceptions.
    void editaCampoAtual();
    void ajustaTamanhoAtual();
    void desfaz();
    void refaz();
    void salvaCopia();

    QUndoStack *pilha() const { return m_pilha; }
    // Tests: the next line put in place fails with this, as a read error would.
    static void setNextFailureForTests(std::optional<Falha> falha);
    QAction *acaoAjustaTamanho() const { return m_ajusta; }

signals:
    // The unsaved mark changed.
    void alteradaMudou(bool alterada);
    // An edit, an undo or a redo judged lines again: the valid-student table may have changed.
    void linhasJulgadas();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TComandoLinha;

    // The row of the file under the grid's current cell; -1 without one.
    int linhaAtual() const;
    // Puts the text in the line; nothing changes on a Falha.
    Resultado<std::vector<TLinhaMudada>> poe(std::size_t linha, const std::string &texto);
    // The rows, the fault tools and the commands follow the lines judged again.
    void mostra(const std::vector<TLinhaMudada> &mudadas);
    // Undo (or redo) one edit: the stack moves only once the line took the text.
    void passo(bool desfazendo);
    // Tells when alterada() changed.
    void confereAlterada();
    void troca(std::size_t linha, std::string antes, std::string depois, const QString &descricao);

    QWidget *m_janela;
    TGradeEstudantes *m_grade;
    TRemessaCarregada &m_remessa;
    TFerramentasGrade *m_ferramentas;
    QStatusBar *m_barra;
    QUndoStack *m_pilha;
    // After a load, what an edit needs is built a slice at a time while the window is idle, so
    // that even the first edit of a large file is quick.
    QTimer *m_preparo;
    QAction *m_ajusta;
    std::function<void(const QString &)> m_abreCopia;
    bool m_alterada = false;
};
