#pragma once

#include "support/Clock.h"
#include "support/Txt.h"

#include <QChar>
#include <QDate>

// What the rules take from outside the record: today (the latest birth date, and the century of
// a two-digit year) and the regional date separator (the empty date masks of Txt.IsEmpty). Read
// once per load or critique run and handed to every rule, so a run judges every record against
// the same day and no rule reads a global.
struct TContextoRegras
{
    QDate hoje;
    QChar separadorData = u'/';

    static TContextoRegras atual() { return {Clock::today(), Txt.RegionalDateSeparator()}; }
};
