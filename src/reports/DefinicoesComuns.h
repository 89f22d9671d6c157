#pragma once

#include "ReportDefinition.h"

// Pieces that the listing and the cover sheet share.
inline const QString kArialNarrow = QStringLiteral("Liberation Sans Narrow"); // metrics of Arial Narrow

report::ReportObject figura(QRectF rect, const QImage &imagem);
// A4 portrait, 10 mm margins, the dataset fb_dados and the five variables at their initial values.
report::ReportDefinition definicaoBase(const QString &nome);
