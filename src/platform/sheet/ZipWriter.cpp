/*
 * Writes a zip archive to a seekable device, one deflated part at a time. begin writes a local
 * header with zero CRC and sizes and opens a raw deflate stream. write passes bytes through
 * deflateInto while keeping the part's CRC and uncompressed size. end finishes the stream and
 * seeks back to patch the real values into that header. finish closes the open part and appends
 * the central directory and end record built from entries_. The first failure is kept in error_
 * and makes every later device write do nothing, so one check at finish covers the whole archive.
 */
#include "platform/sheet/ZipWriter.h"

#include <QIODevice>

#include <limits>

namespace platform::sheet {
namespace {

// Size of the scratch buffer that deflate fills, 256 KiB; each fill goes straight to the device.
constexpr std::size_t kOutChunk = 1 << 18;
// Largest value a plain (non-Zip64) header field holds; end and finish refuse sizes and offsets
// above it.
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
// 1980-01-01 00:00, the earliest time a zip entry can carry: the parts' times say
// nothing, and a fixed one keeps equal workbooks equal.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// Appends the low 16 bits of v, low byte first, as zip header fields are stored; higher bits are
// dropped.
void le16(QByteArray& b, std::uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void le32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

ZipWriter::ZipWriter(QIODevice& device, int level) : device_(device), level_(level), out_(kOutChunk)
{
}

ZipWriter::~ZipWriter()
{
    if (streaming_)
        deflateEnd(&stream_);
}

// Keeps only the first message; later calls leave it unchanged.
void ZipWriter::fail(const QString& why)
{
    if (error_.isEmpty())
        error_ = why;
}

// After the first failure every put does nothing; a short write records the device's error text.
void ZipWriter::put(const char* data, std::size_t size)
{
    if (failed() || size == 0)
        return;
    if (device_.write(data, qint64(size)) != qint64(size))
        fail(device_.errorString());
}

void ZipWriter::begin(const QString& name)
{
    // Closes any part still open, so its header is patched before the next part starts at the
    // current position.
    end();
    if (failed())
        return;
    Entry entry;
    entry.name = name.toUtf8();
    // Taken before the header is written: end seeks back here to patch the header, and the central
    // directory points at it.
    entry.offset = std::uint64_t(device_.pos());
    // The local header; CRC and sizes are written in when the part ends.
    QByteArray header;
    le32(header, 0x04034b50);
    le16(header, 20);  // version needed: deflate
    le16(header, 0);   // flags
    le16(header, 8);   // deflated
    le16(header, kDosTime);
    le16(header, kDosDate);
    // CRC, compressed size and uncompressed size, zero for now; end overwrites them at byte 14 of
    // the header (signature 4 + version 2 + flags 2 + method 2 + time 2 + date 2).
    le32(header, 0);
    le32(header, 0);
    le32(header, 0);
    le16(header, std::uint32_t(entry.name.size()));
    le16(header, 0);
    header += entry.name;
    put(header.constData(), std::size_t(header.size()));
    entries_.push_back(entry);

    stream_ = z_stream{};
    // Negative window bits make zlib write raw deflate data with no zlib header or trailer, the
    // form zip method 8 stores; 8 is zlib's default memory level.
    if (deflateInit2(&stream_, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        fail(QStringLiteral("The compressor cannot start"));
        return;
    }
    // Only from here on do end and the destructor treat the stream as live; a failed init leaves
    // it unset.
    streaming_ = true;
}

void ZipWriter::deflateInto(const char* data, std::size_t size, int flush)
{
    Entry& entry = entries_.back();
    // zlib takes at most 4 GB a call.
    do {
        // avail_in is a uInt, so larger input is fed in slices, and only the last slice carries
        // the caller's flush mode.
        const std::size_t piece = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream_.avail_in = uInt(piece);
        const int pieceFlush = piece == size ? flush : Z_NO_FLUSH;
        int result = Z_OK;
        // Drains output until deflate leaves room in the buffer; with Z_FINISH it also loops until
        // the stream reports its end, because the ending can need more than one buffer.
        do {
            stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
            stream_.avail_out = uInt(out_.size());
            result = deflate(&stream_, pieceFlush);
            if (result == Z_STREAM_ERROR) {
                fail(QStringLiteral("The compressor failed"));
                return;
            }
            const std::size_t produced = out_.size() - stream_.avail_out;
            put(out_.data(), produced);
            entry.packed += produced;
        } while (stream_.avail_out == 0 || (pieceFlush == Z_FINISH && result != Z_STREAM_END));
        data += piece;
        size -= piece;
    } while (size > 0 && !failed());
}

void ZipWriter::write(const char* data, std::size_t size)
{
    if (failed() || !streaming_ || size == 0)
        return;
    Entry& entry = entries_.back();
    // CRC and uncompressed size come from the caller's bytes before compression; crc32_z takes a
    // size_t length, so no slicing is needed here.
    entry.crc = std::uint32_t(crc32_z(entry.crc, reinterpret_cast<const Bytef*>(data), size));
    entry.size += size;
    deflateInto(data, size, Z_NO_FLUSH);
}

void ZipWriter::end()
{
    if (!streaming_)
        return;
    // An empty Z_FINISH pass flushes what deflate still holds and closes the deflate stream.
    deflateInto(nullptr, 0, Z_FINISH);
    deflateEnd(&stream_);
    streaming_ = false;
    if (failed())
        return;
    const Entry& entry = entries_.back();
    // The header fields are 32-bit, so a part whose size, packed size or start offset passes 4 GB
    // cannot be described.
    if (entry.size > kMax32 || entry.packed > kMax32 || entry.offset > kMax32) {
        fail(QStringLiteral("A workbook part is larger than 4 GB"));
        return;
    }
    // CRC and sizes into the local header.
    const qint64 here = device_.pos();
    QByteArray sizes;
    le32(sizes, entry.crc);
    le32(sizes, std::uint32_t(entry.packed));
    le32(sizes, std::uint32_t(entry.size));
    // The CRC sits at byte 14 of the local header, and the three fields are contiguous, so one
    // 12-byte write covers them.
    if (!device_.seek(qint64(entry.offset) + 14)) {
        fail(device_.errorString());
        return;
    }
    put(sizes.constData(), std::size_t(sizes.size()));
    // Returns to the end of the data, so the next part or the directory follows it.
    if (!device_.seek(here))
        fail(device_.errorString());
}

bool ZipWriter::finish()
{
    end();
    if (failed())
        return false;
    // The directory starts right after the last part's data; end restored the position there.
    const std::uint64_t start = std::uint64_t(device_.pos());
    QByteArray directory;
    for (const Entry& entry : entries_) {
        le32(directory, 0x02014b50);
        le16(directory, 20);  // made by
        le16(directory, 20);  // needed
        le16(directory, 0);
        le16(directory, 8);
        le16(directory, kDosTime);
        le16(directory, kDosDate);
        le32(directory, entry.crc);
        le32(directory, std::uint32_t(entry.packed));
        le32(directory, std::uint32_t(entry.size));
        le16(directory, std::uint32_t(entry.name.size()));
        le16(directory, 0);  // extra
        le16(directory, 0);  // comment
        le16(directory, 0);  // disk
        le16(directory, 0);  // internal attributes
        le32(directory, 0);  // external attributes
        le32(directory, std::uint32_t(entry.offset));
        directory += entry.name;
    }
    // Checked once the directory is built: its end must fit the end record's 32-bit offset, and
    // the entry count its 16-bit fields.
    if (start + std::uint64_t(directory.size()) > kMax32 || entries_.size() > 0xFFFF) {
        fail(QStringLiteral("The workbook is larger than 4 GB"));
        return false;
    }
    QByteArray tail;
    le32(tail, 0x06054b50);
    // Disk numbers are zero for a single-file archive.
    le16(tail, 0);
    le16(tail, 0);
    // The entry count on this disk and in total, equal for one disk.
    le16(tail, std::uint32_t(entries_.size()));
    le16(tail, std::uint32_t(entries_.size()));
    le32(tail, std::uint32_t(directory.size()));
    le32(tail, std::uint32_t(start));
    // Archive comment length: none.
    le16(tail, 0);
    directory += tail;
    put(directory.constData(), std::size_t(directory.size()));
    return !failed();
}

}  // namespace platform::sheet
