#pragma once

#include "RecursosImplantacao.h"
#include "ReportDefinition.h"

// The two printed outputs of a loaded submission, read through the dataset "fb_dados".
// Both declare the five variables digital_signature, version, record_count, filename and
// data_extenso with their initial values.
report::ReportDefinition Definicao_fr_dados(const TRecursosImplantacao &recursos);       // the listing
report::ReportDefinition Definicao_fr_dados_rosto(const TRecursosImplantacao &recursos); // the cover sheet
