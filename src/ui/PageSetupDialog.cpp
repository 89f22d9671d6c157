/*
 * Builds a form of paper, orientation and four margins from the sizes passed in, and reads the
 * choice back when asked. The paper list holds portrait sizes only; orientation is kept apart and
 * applied by swapping width and height in paperMm.
 */
#include "PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include <algorithm>

namespace {

struct Papel
{
    const char16_t *nome;
    double largura;
    double altura;
};

// Each entry's portrait size becomes its item data; the name is only what the user reads.
const Papel kPapeis[] = {
    {u"A4 (210 × 297 mm)", 210, 297},   {u"A3 (297 × 420 mm)", 297, 420},
    {u"A5 (148 × 210 mm)", 148, 210},   {u"Carta (215,9 × 279,4 mm)", 215.9, 279.4},
    {u"Ofício (215,9 × 355,6 mm)", 215.9, 355.6},
};

} // namespace

PageSetupDialog::PageSetupDialog(QSizeF paperMm, QMarginsF marginsMm, QWidget *parent)
    : QDialog(parent), m_paper(new QComboBox(this)), m_orientation(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Configurar página"));
    auto *form = new QFormLayout(this);
    // Matching uses the shorter and longer sides, so a landscape 297 × 210 input still selects A4,
    // within half a millimetre, so 216 matches 215.9.
    const double menor = std::min(paperMm.width(), paperMm.height());
    const double maior = std::max(paperMm.width(), paperMm.height());
    for (const Papel &p : kPapeis) {
        m_paper->addItem(QString::fromUtf16(p.nome), QSizeF(p.largura, p.altura));
        // With no match the first item added, A4, stays current.
        if (qAbs(p.largura - menor) < 0.5 && qAbs(p.altura - maior) < 0.5)
            m_paper->setCurrentIndex(m_paper->count() - 1);
    }
    m_orientation->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    m_orientation->setCurrentIndex(paperMm.width() > paperMm.height() ? 1 : 0);
    form->addRow(QStringLiteral("Papel:"), m_paper);
    form->addRow(QStringLiteral("Orientação:"), m_orientation);
    const double valores[4] = {marginsMm.left(), marginsMm.top(), marginsMm.right(), marginsMm.bottom()};
    const QString rotulos[4] = {QStringLiteral("Margem esquerda (mm):"), QStringLiteral("Margem superior (mm):"),
                                QStringLiteral("Margem direita (mm):"), QStringLiteral("Margem inferior (mm):")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(this);
        // Margins from 0 to 50 mm in tenths; a value passed in outside that range is clamped by
        // the spin box.
        m_margins[i]->setRange(0, 50);
        m_margins[i]->setDecimals(1);
        m_margins[i]->setValue(valores[i]);
        form->addRow(rotulos[i], m_margins[i]);
    }
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(botoes);
}

QSizeF PageSetupDialog::paperMm() const
{
    const QSizeF p = m_paper->currentData().toSizeF();
    // Index 1 is Paisagem: the stored portrait size is transposed, so A4 comes back as 297 × 210.
    return m_orientation->currentIndex() == 1 ? p.transposed() : p;
}

QMarginsF PageSetupDialog::marginsMm() const
{
    return {m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(), m_margins[3]->value()};
}
