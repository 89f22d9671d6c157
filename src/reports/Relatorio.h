#pragma once

#include "RelatoriosRemessa.h"
#include "ReportDataSource.h"
#include "ReportDefinition.h"

// A report as the program keeps it: its definition (with the variables' last values), the data
// it reads and its preview and print settings.
class TRelatorio
{
public:
    TRelatorio(report::ReportDefinition definicao, report::ReportDataSource *fonte)
        : m_definicao(std::move(definicao)), m_fonte(fonte)
    {
    }

    report::ReportDefinition &definicao() { return m_definicao; }
    const report::ReportDefinition &definicao() const { return m_definicao; }
    report::ReportDataSource *fonte() const { return m_fonte; }
    void setFonte(report::ReportDataSource *fonte) { m_fonte = fonte; }

    double zoomPreview = 1.0; // 1 = 100 %
    int copias = 1;

private:
    report::ReportDefinition m_definicao;
    report::ReportDataSource *m_fonte;
};
