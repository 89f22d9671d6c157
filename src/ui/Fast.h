#pragma once

#include <QString>

class TComandoPdf;
class TRelatorio;
class QWidget;

// The report wrapper, reached as Fast.Operation(...): makes a report current, sets its
// variables, previews it.
struct TFast
{
    // The current report (not owned; never cleared) and what its preview offers.
    static void Report(TRelatorio *aReport, TComandoPdf *exportacao = nullptr, QWidget *parent = nullptr);
    // Sets (or adds) a variable of the current report; its value prints literally.
    static bool Variable(const QString &aName, const QString &aValue);
    // Prepares the current report afresh and previews it modally at aZoom %, aCopies copies
    // (1 when 0 or less). A failure is logged as "Fast.Preview: " + message, and false returned.
    static bool Preview(int aCopies, double aZoom);
};

inline constexpr TFast Fast{};
