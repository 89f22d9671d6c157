#pragma once

#include "submission/TNodeEstudante.h"

#include <QAbstractTableModel>

#include <cstddef>

class TRemessaCarregada;

// The rows of the student grid over the loaded records. Nothing is cached: data() asks the core
// for the cell text every time. During a load the rows stay unpublished (the grid's batch state),
// so adding records costs no painting; publica() shows them all at once.
class TModeloEstudantes final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Papel {
        // True when the cell text carries a marker of codes 0 to 16 (red bold).
        PapelComFalha = Qt::UserRole + 1,
    };

    explicit TModeloEstudantes(QObject *parent = nullptr);

    // The submission whose records are shown; none are shown until publica().
    void setRemessa(const TRemessaCarregada *remessa);
    // Shows every record received so far (the end of the batch state).
    void publica();
    // No rows.
    void limpa();
    // The record of a row was judged again: its cells are painted anew.
    void linhaMudou(int linha);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TRemessaCarregada *m_remessa = nullptr;
    mutable TNodeEstudante m_cortado; // where data() cuts a short line again: no copy per cell
    int m_linhas = 0; // published rows
};
