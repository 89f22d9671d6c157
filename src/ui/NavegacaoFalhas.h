#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TGradeEstudantes;

// Moving through the grid by its faults: F3 / Shift+F3 select and centre the next / previous
// shown row that carries a marker, going round at the ends; Ctrl+G goes to a line of the file.
// What happened is told through the message callback (the window's status bar).
class TNavegacaoFalhas final : public QObject
{
    Q_OBJECT

public:
    // comFalha: whether the record of a model row (0-based line of the file) carries a marker.
    using TComFalha = std::function<bool(int linha)>;
    using TMensagem = std::function<void(const QString &texto)>;

    TNavegacaoFalhas(TGradeEstudantes *grade, TComFalha comFalha, TMensagem mensagem);

    // F3, Shift+F3 and Ctrl+G in the window.
    void instalaTeclas(QWidget *janela);

    // The next (or previous) faulty row after the current one; false when there is none.
    bool proxima(bool paraTras);
    // Asks for a line and goes there.
    void pedeLinha();
    // Selects and centres the line of the file (from 1); false when it is not shown.
    bool vaiParaLinha(int linhaArquivo);

private:
    void seleciona(int linhaMostrada);

    TGradeEstudantes *m_grade;
    TComFalha m_comFalha;
    TMensagem m_mensagem;
};
