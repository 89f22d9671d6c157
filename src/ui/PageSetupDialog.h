#pragma once

#include <QDialog>
#include <QMarginsF>
#include <QSizeF>

class QComboBox;
class QDoubleSpinBox;

// Paper, orientation and margins of a report, in millimetres. Ours because Qt's page setup
// dialog refuses printers that are not the system's (the PDF writer among them).
class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    PageSetupDialog(QSizeF paperMm, QMarginsF marginsMm, QWidget *parent = nullptr);

    QSizeF paperMm() const; // portrait or landscape as chosen
    QMarginsF marginsMm() const;

private:
    QComboBox *m_paper;
    QComboBox *m_orientation;
    QDoubleSpinBox *m_margins[4];
};
