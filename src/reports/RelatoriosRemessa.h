#pragma once

#include "PdfWriter.h"
#include "ReportDefinition.h"

struct TAlunosImpressos;

// The two printed outputs of a loaded submission and what every export of them carries.
enum class TTipoRelatorio { Listagem, FolhaRosto };

// fr_dados or fr_dados_rosto with the deployment's pictures and texts.
report::ReportDefinition DefinicaoRelatorio(TTipoRelatorio tipo);

// Info entries of every exported PDF.
report::PdfInfo InfoPdfListagem();

// The batch command's PDF: the same variables as the preview (the program's version), prepared
// from the printed texts and written to saida. Fails with the message to show
// (MensagemSemAlunos() for no rows, the path when the submission file has gone and its date
// cannot be read). Throws nothing of its own: the PDF module passes its result on as it is.
Feito GravaRelatorioPdf(TTipoRelatorio tipo, TAlunosImpressos &alunos, const QString &digital_signature,
                        const QString &caminhoRemessa, const QString &saida);
