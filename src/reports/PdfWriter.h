#pragma once

#include "PreparedReport.h"

#include <functional>

namespace report {

struct PdfInfo
{
    QString title;
    QString author;
    QString subject;
    QString creator;
};

// Called after each page; false stops the export (nothing is written).
using WriteProgress = std::function<bool(int done, int total)>;

// Writes every page to a PDF with the fonts embedded and the Info entries set, then replaces
// the file at path in one step: on any failure the older file stays as it was and no
// temporary file is left. Fails with a Portuguese message naming the path, or with Cancelada
// ("Exportação cancelada.") when the progress stopped it.
Feito writePdf(const PreparedReport &report, const QString &path, const PdfInfo &info,
                 const WriteProgress &progress = {});

// Tests: called on the drawing thread before each part is drawn (to make one fail); {} for none.
void setBeforePartHookForTests(std::function<void(int part)> hook);

} // namespace report
