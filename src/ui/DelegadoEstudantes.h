#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

// Paints a grid cell: odd rows tinted, faulty cells red and bold, the selected row's texts maroon,
// and never a selection band.
class TDelegadoEstudantes final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static const QColor kTinta;       // odd rows
    static const QColor kFalha;       // faulty cell text
    static const QColor kSelecionada; // texts of the selected row

    explicit TDelegadoEstudantes(QObject *parent = nullptr);

    // The rows' font: Arial of 11 pixels.
    static QFont fonte(bool negrito);

    struct Estilo
    {
        QColor fundo; // invalid: the grid's white
        QColor texto;
        bool negrito;
    };
    // Row counted from 0; comFalha: a marker of codes 0 to 16; selecionada: the first selected row.
    static Estilo estilo(int linha, bool comFalha, bool selecionada);

    // The width a cell needs to show the text whole, its insets included.
    int largura(const QString &texto, bool negrito) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont m_normal;
    QFont m_negrito;
};
