#pragma once

#include <QString>

// What a report reads: rows in order and each field's display text by name.
namespace report {

class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;
    virtual int rowCount() const = 0;
    virtual bool hasField(const QString &field) const = 0;
    // Only asked for fields that hasField() accepted and rows below rowCount().
    virtual QString fieldText(int row, const QString &field) const = 0;
    // The row that field expressions outside a data band read (-1: none); a data band leaves
    // it on its last row.
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
};

} // namespace report
