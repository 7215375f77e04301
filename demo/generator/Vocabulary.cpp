/*
 * Loads the demo generator's word lists from compiled-in Qt resources under :/demo/data/ into one
 * Vocabulary, built on first use and then shared. readList parses one tab-separated file, skipping
 * its header line and blank lines and trimming each field. load calls readList once per list in a
 * fixed order and maps each row's fields by position onto the struct members. instance keeps the
 * result in a function-local static, so every caller gets the same object. A missing, malformed or
 * empty list throws std::runtime_error out of the first instance() call; the static is then left
 * uninitialized, so the next call tries again.
 */
#include "Vocabulary.h"

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace demo {
namespace {

// The rows of a list without its header line; every row has `columns` fields.
std::vector<QStringList> readList(const QString& name, int columns)
{
    QFile file(QStringLiteral(":/demo/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing word list " + name.toStdString());
    // Splitting on '\n' alone leaves a '\r' at the end of each CRLF line, which is chopped below;
    // a final newline yields an empty last element that the blank-line check skips.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    std::vector<QStringList> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        // Fields are counted before trimming, so every row needs exactly columns tab-separated
        // parts; load then indexes r[0] to r[columns - 1] without further checks.
        if (fields.size() != columns)
            throw std::runtime_error("malformed line " + std::to_string(i + 1) + " in " + name.toStdString());
        for (auto& field : fields)
            field = field.trimmed();
        rows.push_back(fields);
    }
    // A list with only a header or only blank lines is rejected, so each list read contributes at
    // least one row.
    if (rows.empty())
        throw std::runtime_error("empty word list " + name.toStdString());
    return rows;
}

Vocabulary load()
{
    Vocabulary v;
    for (const auto& r : readList(QStringLiteral("product_lines.tsv"), 5))
        v.productLines.push_back({r[0], r[1], r[2], r[3], r[4].toInt()});
    for (const auto& r : readList(QStringLiteral("materials.tsv"), 4))
        v.materials.push_back({r[0], r[1], r[2], r[3]});
    for (const auto& r : readList(QStringLiteral("cultural_products.tsv"), 2))
        v.culturalProducts.push_back({r[0].toInt(), r[1]});
    for (const auto& r : readList(QStringLiteral("customer_groups.tsv"), 2))
        v.customerGroups.push_back({r[0], r[1]});
    for (const auto& r : readList(QStringLiteral("provinces_towns.tsv"), 2))
        v.towns.push_back({r[0], r[1]});
    for (const auto& r : readList(QStringLiteral("given_names.tsv"), 1))
        v.givenNames.push_back(r[0]);
    for (const auto& r : readList(QStringLiteral("family_names.tsv"), 1))
        v.familyNames.push_back(r[0]);
    for (const auto& r : readList(QStringLiteral("sales_channels.tsv"), 1))
        v.salesChannels.push_back(r[0]);
    for (const auto& r : readList(QStringLiteral("warehouses.tsv"), 2))
        v.warehouses.push_back({r[0], r[1]});
    for (const auto& r : readList(QStringLiteral("product_variants.tsv"), 2)) {
        // The first column names the kind, so one file fills two vectors; any kind other than
        // feature or edition stops the whole load.
        if (r[0] == QLatin1String("feature"))
            v.variantFeatures.push_back(r[1]);
        else if (r[0] == QLatin1String("edition"))
            v.variantEditions.push_back(r[1]);
        else
            throw std::runtime_error("product_variants.tsv: unknown kind " + r[0].toStdString());
    }
    return v;
}

}  // namespace

const Vocabulary& Vocabulary::instance()
{
    // Concurrent first calls wait for a single initialization, and load runs only until one call
    // completes without throwing.
    static const Vocabulary vocabulary = load();
    return vocabulary;
}

}  // namespace demo
