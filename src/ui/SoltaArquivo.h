#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

// A file dropped on a window opens as if chosen in its open dialog. Several files, a folder or
// something that is no local file are refused with a word to the user. The opening runs after
// the drop has returned, so the program the file came from is not kept waiting by a long load.
// While the window is busy (BusyScope) no drop is taken.
class TSoltaArquivo final : public QObject
{
    Q_OBJECT

public:
    using TAbre = std::function<void(const QString &caminho)>;
    using TRecusa = std::function<void(const QString &mensagem)>;

    // What a drop holds: the path of the one file, or the message that refuses it.
    struct Escolha
    {
        QString caminho;
        QString recusa;
    };
    static Escolha escolhe(const QMimeData &dados);

    TSoltaArquivo(QWidget *janela, TAbre abre, TRecusa recusa);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TAbre m_abre;
    TRecusa m_recusa;
};
