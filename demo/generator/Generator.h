#pragma once
// The demo servers' generator: writes one SQLite file per database of the embedded
// server, filled with plausible Persian data whose dates follow a given "today".

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace demo {

enum class Scale { Small, Default, Large };

// "small", "default", "large"; false for anything else.
bool parseScale(const QString& text, Scale& scale);

// What a run wrote.
struct GenerationStatistics {
    long long rows = 0;        // every row of every table
    long long salesLines = 0;  // invoice lines of all the companies
};

struct GeneratorOptions {
    QString outputDirectory;  // becomes the server directory; must not exist unless force
    std::uint64_t seed = 1;
    Scale scale = Scale::Default;
    QDate today;              // required: dates of the data are relative to it
    // Replace an existing server directory; the saved filters and the activity log of its
    // reporting database are carried over into the new one.
    bool force = false;
    // Called after each database file is complete, with its name ("Common").
    std::function<void(const QString& database)> progress;
    // Called after each month of the business is lived through: the month ("1403/05"),
    // months done and in all, and the invoice lines written so far.
    std::function<void(const QString& month, int done, int months, long long salesLines)> monthProgress;
    GenerationStatistics* statistics = nullptr;  // filled when given
};

class GeneratorError : public std::runtime_error {
public:
    explicit GeneratorError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Writes every database into a temporary directory beside the output directory and
// renames it into place only when all are complete, so a failed or stopped run leaves
// nothing half-made. Returns the database names written. Throws GeneratorError.
QStringList generate(const GeneratorOptions& options);

// The database names the generator writes, in the order it writes them.
QStringList databaseNames();

}  // namespace demo
