#pragma once

#include "critique/ContagemFalhas.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The counts per error code after a critique: each code present with its legend line and how
// many records carry it; above them, how many records stay out of the listing beside how many
// carry a marker. Choosing a code asks for only its rows; "Todos" for every row, or only the
// faulty ones with the toggle. Hidden until filled; closing it asks for every row again.
class TPainelFalhas final : public QFrame
{
    Q_OBJECT

public:
    explicit TPainelFalhas(QWidget *parent = nullptr);

    // Fills the list from the counts, chooses "Todos" and shows the panel. foraDaListagem: the
    // records the load kept out of the valid-student table (the summary's "Não OK").
    void mostra(const TContagemFalhas &contagem, std::int64_t foraDaListagem);

    // The height that shows the heading and up to `linhas` rows of the list.
    int alturaPara(int linhas) const;

    // The code chosen (-1: "Todos") and the toggle.
    int codigo() const;
    bool soComFalha() const;
    // Chooses a code (-1: "Todos") as a click on its row does; false when it is not listed.
    bool escolhe(int codigo);
    void setSoComFalha(bool so);

    QTreeWidget *lista() const { return m_lista; }

signals:
    // The rows to show changed: a code (-1: any row, or any faulty row with soComFalha).
    void filtroMudou(int codigo, bool soComFalha);
    // Closed by its button: show every row again.
    void fechado();

private:
    void avisa();

    QLabel *m_resumo;
    QCheckBox *m_soComFalha;
    QTreeWidget *m_lista;
};
