#pragma once

#include "critique/CellText.h"
#include "critique/ContextoRegras.h"

#include <QDate>

#include <string_view>

// True when the text is not an acceptable date of birth: DDMMYYYY (or DMMYYYY, or DD MM YY with
// one-character separators), a real date from 01/01/1910 up to today. Never throws.
// The context gives today and the date separator; the shorter forms read the clock and the
// regional settings at each call.
bool Data_Invalida(std::string_view Str_Data, const TContextoRegras &contexto);
bool Data_Invalida(std::string_view Str_Data, QDate hoje);
bool Data_Invalida(std::string_view Str_Data);

// Value followed by the marker when Data_Invalida answers true, else the value.
void Critica_Data(std::string_view valor, int codigo, CellText &saida);
