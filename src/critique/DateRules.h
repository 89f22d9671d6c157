#pragma once

#include "critique/CellText.h"

#include <QDate>

#include <string_view>

// True when the text is not an acceptable date of birth: DDMMYYYY (or DMMYYYY, or DD MM YY with
// one-character separators), a real date from 01/01/1910 up to today. Never throws.
bool Data_Invalida(std::string_view Str_Data);
bool Data_Invalida(std::string_view Str_Data, QDate hoje);

// Value followed by the marker when Data_Invalida answers true, else the value.
void Critica_Data(std::string_view valor, int codigo, TCellText &saida);
