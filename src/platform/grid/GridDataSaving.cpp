// GridData: saving the cells as tab-separated text.

#include "platform/grid/GridData.h"

#include <QSaveFile>
#include <QStringConverter>

namespace platform::grid {

// ---------------------------------------------------------------- saving

std::vector<int> GridData::savedCols(bool fixedCells) const
{
    std::vector<int> cols;
    for (int c = fixedCells ? 0 : fixedCols_; c < Cols(); ++c)
        if (!cols_[c].hidden)
            cols.push_back(c);
    return cols;
}

void GridData::appendRowText(QString& out, int row, const std::vector<int>& cols) const
{
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i)
            out += u'\t';
        QString text = DisplayText(row, cols[i]);
        // A tab or line break inside a cell would start another cell or row.
        for (QChar& ch : text)
            if (ch == u'\t' || ch == u'\r' || ch == u'\n')
                ch = u' ';
        out += text;
    }
    out += QLatin1String("\r\n");
}

bool GridData::savedRow(int row) const
{
    // What the grid shows: not a row the user filtered away, not one folded under a
    // collapsed total, not one of no height.
    if (RowHeight(row) == 0)
        return false;
    return row < fixedRows_ ? !RowHidden(row) : IsRowVisible(row);
}

QString GridData::TabText(bool fixedCells) const
{
    QString out;
    const std::vector<int> cols = savedCols(fixedCells);
    for (int r = fixedCells ? 0 : fixedRows_; r < Rows(); ++r)
        if (savedRow(r))
            appendRowText(out, r, cols);
    return out;
}

bool GridData::SaveGrid(const QString& path, int format, bool fixedCells, QString* error) const
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (format != kSaveTabText)
        return fail(QStringLiteral("Unsupported save format %1").arg(format));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    file.write("\xEF\xBB\xBF");
    // Written in slices so that a large grid never needs its whole text at once.
    const std::vector<int> cols = savedCols(fixedCells);
    QString chunk;
    for (int r = fixedCells ? 0 : fixedRows_; r < Rows(); ++r) {
        if (!savedRow(r))
            continue;
        appendRowText(chunk, r, cols);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk.toUtf8());
            chunk.clear();
        }
    }
    file.write(chunk.toUtf8());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

}  // namespace platform::grid
