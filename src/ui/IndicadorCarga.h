#pragma once

#include <QFrame>

#include <array>
#include <cstdint>

class QLabel;

// The clock faces of the loading indicator, as character codes of the symbol font: twelve
// o'clock, then one, one, two, two, four, four ... ten, ten, eleven (three never shows).
inline constexpr std::array<std::uint8_t, 20> arr_relogio = {0xC2, 0xB7, 0xB7, 0xB8, 0xB8, 0xBA, 0xBA,
                                                             0xBB, 0xBB, 0xBC, 0xBC, 0xBD, 0xBD, 0xBE,
                                                             0xBE, 0xBF, 0xBF, 0xC0, 0xC0, 0xC1};

// The hour a clock-face code shows (0xB7 one o'clock ... 0xC2 twelve).
constexpr int horaDoRelogio(std::uint8_t codigo)
{
    return codigo - 0xB6;
}

// The clock panel lb_Carregando: draws one face of arr_relogio, or nothing.
class TRelogioCarga final : public QFrame
{
    Q_OBJECT

public:
    static const QColor kCor;

    explicit TRelogioCarga(QWidget *parent = nullptr);

    // Position 1..20 in arr_relogio; 0 shows no face.
    int posicao() const { return m_posicao; }
    void setPosicao(int posicao);
    // The next face; after the 20th comes the first.
    void avanca();
    void limpa() { setPosicao(0); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_posicao = 0;
};

// The loading indicator lb_Carreg: a pale yellow panel with its caption in red and the clock at
// its right, kept in the middle of its window; a "Cancelar" link under the caption asks to stop
// the load.
class TIndicadorCarga final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kLargura = 252;
    static constexpr int kAltura = 57;

    explicit TIndicadorCarga(QWidget *parent);

    QString texto() const;
    void setTexto(const QString &texto);
    TRelogioCarga *relogio() const { return lb_Carregando; }
    // Centred on the parent window, halves truncated.
    void centraliza();
    // Paints the indicator now, before the work that follows takes the event loop.
    void repintaJa();

signals:
    // The "Cancelar" link was clicked.
    void cancelar();

private:
    QLabel *m_legenda;
    QLabel *m_cancelar;
    TRelogioCarga *lb_Carregando;
};
