#pragma once

#include <QAbstractProxyModel>

#include <functional>
#include <vector>

// The grid's rows as shown: every row of the model, or only those a filter accepts, in file
// order. Unfiltered it maps a row to itself and keeps nothing per row, so a million rows cost
// nothing; the vertical header names each row by its line in the file. A row of the model that
// changes is painted anew at once, and under a filter it is tested again: it leaves or enters the
// rows shown there and then.
class TFiltroGrade final : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit TFiltroGrade(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    // Shows only the model rows (0-based) the test accepts: all of them now, and each again
    // whenever the model says it changed.
    void filtra(std::function<bool(int linha)> aceita);
    // Every row again.
    void mostraTodas();
    bool filtrada() const { return m_filtrada; }

    // The model row (0-based line of the file) a shown row stands for; -1 outside.
    int linhaDoModelo(int linhaMostrada) const;
    // The shown row of a model row; -1 when filtered out.
    int linhaMostrada(int linhaDoModelo) const;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void linhasMudaram(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void testaDeNovo(int linha, int primeiraColuna, int ultimaColuna, const QList<int> &roles);
    void esqueceFiltro();

    std::function<bool(int linha)> m_aceita; // the test of the rows shown (filtered only)
    std::vector<int> m_linhas; // model rows shown, ascending (filtered only)
    bool m_filtrada = false;
};
