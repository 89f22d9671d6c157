#pragma once

#include <QTableView>

class TDelegadoEstudantes;
class TFiltroGrade;
class TModeloEstudantes;

// The student grid: a flat, read-only list of rows with the 22 columns, one fixed row height,
// vertical grid lines down to the bottom of the view, single full-row selection.
class TGradeEstudantes final : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kAlturaLinha = 16;
    static constexpr int kAlturaCabecalho = 20;
    static const QColor kCorLinhas;

    explicit TGradeEstudantes(QWidget *parent = nullptr);

    TModeloEstudantes *modelo() const { return m_modelo; }
    TFiltroGrade *filtro() const { return m_filtro; }
    // The line numbers of the file at the left of the rows.
    void mostraNumerosDasLinhas(bool mostra);
    // The columns at their initial widths, scrolled to the left.
    void colunasIniciais();
    // A column's initial width: its own, or what its header and the widest value of a short field
    // (with the marker its rule writes beside it) need in the grid's fonts, when that is more.
    int larguraInicial(int coluna) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void configuraCabecalho();
    void pintaLinhasVerticais();

    TModeloEstudantes *m_modelo;
    TFiltroGrade *m_filtro;
    TDelegadoEstudantes *m_delegado;
};
