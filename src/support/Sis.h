#pragma once

#include <QString>

#include <cstdint>

// Application services, reached as Sis.Operation(...). The window services (Die, Intercept,
// the cursor and xOpen) are defined in the ui library: only programs that link it can call them.

enum class TAspa { semAspa, comAspa };

struct TApplicationInfo
{
    // The executable's file version "a.b.c.d", "0.0.0.1" when none is known.
    static QString Version(TAspa Aspas = TAspa::semAspa);
};

struct rInfo
{
    QString CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTradeMarks,
        OriginalFilename, ProductName, ProductVersion, Comments, ExeName, IniName, PathWindowsTemp, PathApp,
        PathRels, PathLog, PathCache, ProgramTitle, ProgramMainTitle, Time, Date, DateTime, DateTimeShort,
        DateTimeExt, CreatedDateTime, ModifiedDateTime, AccessedDateTime, SizeBytes, SizeHigh, SizeLow;
};

struct TSis
{
    TApplicationInfo App;

    static QString IIF(bool Test, const QString &ValueTrue, const QString &ValueFalse)
    {
        return Test ? ValueTrue : ValueFalse;
    }
    static rInfo Info(const QString &pFilename);

    // Window services (ui library).
    [[noreturn]] static void Die(const QString &Value);
    static void Intercept();
    static void MouseHourGlass();
    static void MouseDefault(); // runs the pending events, except while an exception unwinds
    static std::uint32_t xOpen(const QString &cFrom, int WindowsState);
};

inline constexpr TSis Sis{};
