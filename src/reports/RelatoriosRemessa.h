#pragma once

#include "PdfExport.h"
#include "ReportDefinition.h"

class TCdsDados;

// The two printed outputs of a loaded submission and what every export of them carries.
enum class TTipoRelatorio { Listagem, FolhaRosto };

// fr_dados or fr_dados_rosto with the deployment's pictures and texts.
report::ReportDefinition DefinicaoRelatorio(TTipoRelatorio tipo);

// Info entries of every exported PDF.
report::PdfInfo InfoPdfListagem();

// The batch export: the same variables as the preview (the program's version), prepared and
// written to saida. Returns an empty text, or the message to show (MensagemSemAlunos() for an
// empty table). Throws ESisErro when the submission file has gone (its date cannot be read).
QString ExportaRelatorioPdf(TTipoRelatorio tipo, const TCdsDados &cds_dados, const QString &digital_signature,
                            const QString &caminhoRemessa, const QString &saida);
