#pragma once
// The zip container of a workbook: parts deflated one after the other into a file,
// each streamed in pieces, then the central directory. Deflated at a fast level: a
// workbook's XML is large and repetitive, and the time to write it matters more
// than the last few per cent of its size.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include <zlib.h>

class QIODevice;

namespace platform::sheet {

class ZipWriter {
public:
    // Writes into the device, which must be open for writing and seekable (each part's
    // header is completed once its size is known).
    explicit ZipWriter(QIODevice& device, int level = 1);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts a part; its content follows through write, and the next begin or finish
    // ends it.
    void begin(const QString& name);
    void write(const char* data, std::size_t size);
    void write(const QByteArray& data) { write(data.constData(), std::size_t(data.size())); }
    // Ends the last part and writes the directory. False when anything failed (also
    // earlier); error() says why.
    bool finish();

    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }

private:
    struct Entry {
        QByteArray name;
        std::uint32_t crc = 0;
        std::uint64_t packed = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };

    void end();
    void deflateInto(const char* data, std::size_t size, int flush);
    void put(const char* data, std::size_t size);
    void fail(const QString& why);

    QIODevice& device_;
    int level_;
    z_stream stream_{};
    bool streaming_ = false;
    std::vector<Entry> entries_;
    std::vector<char> out_;
    QString error_;
};

}  // namespace platform::sheet
