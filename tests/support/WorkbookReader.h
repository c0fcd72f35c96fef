#pragma once
// Reads an .xlsx workbook back through openpyxl (the system's python3), so
// tests check what a spreadsheet program sees, not what the writer meant.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

struct WorkbookCell
{
    QJsonValue value; // null for an empty cell; dates as ISO text
    bool bold = false;
    QString fill;   // "RRGGBB" of a solid fill, empty without one
    QString format; // number format code
    QString font;
};

class WorkbookReader
{
public:
    // Reads PATH; ok() tells whether it could be read, error() why not.
    explicit WorkbookReader(const QString &path);
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QStringList sheetNames() const;
    int rowCount() const;
    // Row and column from 1, as the spreadsheet counts them.
    WorkbookCell cell(int row, int column) const;
    // The values of ROW as texts (empty cells as empty texts), up to the last used column.
    QStringList rowTexts(int row) const;
    // Width of column COLUMN (from 1) in characters, -1 when not set.
    double columnWidth(int column) const;
    QStringList mergedRanges() const;
    // The raw page footer text.
    QString footer() const;
    double defaultRowHeight() const;

private:
    QJsonObject m_doc;
    QString m_error;
};
