#pragma once

#include "submission/Colunas.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// The editor of one field of a line: the value as stored in the file (trailing blanks aside),
// limited to the field's width in characters, with the columns it occupies and how many
// characters are left. Enter confirms, Esc cancels. A hook lets tests answer it unseen.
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

private:
    void atualiza();

    Coluna m_coluna;
    QLineEdit *m_campo;
    QLabel *m_restantes;
};

// The text as a field holds it: control characters and the byte-order mark dropped (a line end
// would split the line), cut at the width in characters.
QString textoParaCampo(const QString &texto, std::size_t largura);
