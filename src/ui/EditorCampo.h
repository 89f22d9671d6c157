#pragma once

#include "submission/Colunas.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The editor of one field of a line: the value as stored in the file (trailing blanks aside),
// limited to the field's width in characters, with the columns it occupies and how many
// characters are left. What is typed or pasted goes through digitaNoCampo; what it changed, cut
// or refused is said under the field before anything is confirmed. Enter confirms (not while the
// value holds a character the field cannot keep), Esc cancels. A hook lets tests answer it unseen.
class TEditorCampo final : public QDialog
{
    Q_OBJECT

public:
    TEditorCampo(QWidget *parent, int linha, Coluna coluna, const QString &valor);

    QString valor() const;

    // The new value, or nothing when the user cancelled.
    static std::optional<QString> pede(QWidget *parent, int linha, Coluna coluna, const QString &valor);

    // Tests: the next editor is answered by the hook (shown the editor, unshown, to look at).
    using TResposta = std::function<std::optional<QString>(TEditorCampo &editor)>;
    static void setNextAnswer(TResposta resposta);
    static void resetForTests();

    QLineEdit *campo() const { return m_campo; }
    QLabel *restantes() const { return m_restantes; }
    QLabel *aviso() const { return m_aviso; }
    // The value may be confirmed: it holds no character the field refuses.
    bool confirmavel() const;

private:
    void editado();
    void atualiza(const QString &aviso);

    Coluna m_coluna;
    QLineEdit *m_campo;
    QLabel *m_restantes;
    QLabel *m_aviso;
    QPushButton *m_confirmar;
    QString m_anterior; // the text before the edit in progress
};
