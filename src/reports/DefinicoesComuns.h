#pragma once

#include "RecursosImplantacao.h"
#include "ReportDefinition.h"

// Pieces that the listing and the cover sheet share.

report::ReportObject figura(QRectF rect, const QImage &imagem);
// A4 portrait, 10 mm margins, the dataset fb_dados and the five variables at their initial values.
report::ReportDefinition definicaoBase(const QString &nome);
