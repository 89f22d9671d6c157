#pragma once

#include "reports/PreparedReport.h"
#include "reports/Relatorio.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ReportPageView;
class TComandoPdf;

// The preview of a report: modal and maximised, read-only, with print, zoom, find, page setup,
// page navigation and PDF export. The report is prepared once; pages are painted as they show.
class TVisualizacaoRelatorio : public QDialog
{
    Q_OBJECT

public:
    // Prepares the report (ESisErro on a faulty definition) and shows it
    // until the user closes it. exportacao may be null: no PDF export then.
    static void exibe(TRelatorio &relatorio, TComandoPdf *exportacao, QWidget *parent);

    ReportPageView *paginas() const { return m_view; }
    int quantidadePaginas() const { return m_preparado ? m_preparado->pageCount() : 0; }
    const report::PreparedReport &preparado() const { return *m_preparado; }

    // Tests: called once each preview is showing (to look at it and close it).
    static void setAoExibir(std::function<void(TVisualizacaoRelatorio &)> gancho);
    // Tests: the next print goes to this PDF file without the print dialog.
    static void setProximaImpressao(std::optional<QString> arquivoPdf);

public slots:
    void imprime();
    void localiza(); // the next hit of the find box's text, from the last hit on
    void configuraPagina();
    void exportaPdf();
    void defineZoom(double zoom);

private:
    TVisualizacaoRelatorio(TRelatorio &relatorio, TComandoPdf *exportacao, QWidget *parent);
    void prepara();
    void montaBarra();
    void paginaMudou(int pagina);
    void zoomEscolhido(int indice);

    TRelatorio &m_relatorio;
    TComandoPdf *m_exportacao;
    std::optional<report::PreparedReport> m_preparado;
    ReportPageView *m_view;
    QComboBox *m_zoom = nullptr;
    QLineEdit *m_busca = nullptr;
    QSpinBox *m_pagina = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_situacao = nullptr;
    int m_achadoPagina = 0;
    int m_achadoItem = -1;
};
