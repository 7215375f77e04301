// The workbook's zip container, read back by the tests' own reader: every part whole,
// in order, with the CRC and sizes a reader checks in both of its headers.
#include "platform/sheet/ZipWriter.h"
#include "support/XlsxReader.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Reads size bytes from at as a little-endian number, last byte first so each step shifts the
// earlier ones up: bytes 50 4B 01 02 give 0x02014b50.
quint32 le(const QByteArray& b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

TEST(ZipWriter, EveryPartComesBackWholeWithItsChecksInBothHeaders)
{
    // Empty, small, repetitive and larger than the writer's pieces, and incompressible.
    QByteArray repetitive;
    // Cell XML that repeats, so deflate shrinks it, and long enough to need many 100000-byte
    // pieces.
    for (int i = 0; i < 200000; ++i)
        repetitive += "<c r=\"B" + QByteArray::number(i) + "\"><v>" + QByteArray::number(i * 7) + "</v></c>";
    QByteArray noise(3 << 20, Qt::Uninitialized);
    // A fixed seed gives the same 3 MiB of noise every run; random bytes hardly compress.
    QRandomGenerator random(1405);
    for (char& c : noise)
        c = char(random.bounded(256));
    const std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"), "<Types/>"},
        {QStringLiteral("empty.xml"), QByteArray()},
        {QStringLiteral("xl/worksheets/sheet1.xml"), repetitive},
        {QStringLiteral("xl/media/noise.bin"), noise},
    };

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    platform::sheet::ZipWriter zip(buffer);
    for (const auto& [name, content] : parts) {
        zip.begin(name);
        // In pieces, as the sheet is written.
        for (qsizetype at = 0; at < content.size(); at += 100000)
            zip.write(content.constData() + at, std::size_t(std::min<qsizetype>(100000, content.size() - at)));
    }
    ASSERT_TRUE(zip.finish()) << zip.error().toStdString();
    const QByteArray file = buffer.data();
    // The noise is allowed its full size plus 4096 bytes of headers, so the XML must shrink below
    // a quarter of its length.
    EXPECT_LT(file.size(), repetitive.size() / 4 + noise.size() + 4096) << "the XML is deflated";

    const auto read = testing_support::unzip(file);
    ASSERT_EQ(read.size(), parts.size());
    for (const auto& [name, content] : parts)
        EXPECT_TRUE(read.count(name) && read.at(name) == content) << name.toStdString();

    // The central directory, in the order written; each local header agrees with it.
    const qsizetype end = file.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record is searched for from the back; its offset 10 holds the entry count and offset
    // 16 the start of the central directory.
    ASSERT_GE(end, 0);
    EXPECT_EQ(le(file, end + 10, 2), parts.size());
    qsizetype p = le(file, end + 16, 4);
    for (const auto& [name, content] : parts) {
        // A central entry has the CRC-32 at 16, compressed size at 20, uncompressed size at 24,
        // name length at 28, local header offset at 42 and the name from 46.
        ASSERT_EQ(le(file, p, 4), 0x02014b50u);
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
        EXPECT_EQ(le(file, p + 16, 4), crc) << name.toStdString();
        EXPECT_EQ(le(file, p + 24, 4), quint32(content.size()));
        const int nameLength = int(le(file, p + 28, 2));
        EXPECT_EQ(QString::fromUtf8(file.mid(p + 46, nameLength)), name);
        const qsizetype local = le(file, p + 42, 4);
        EXPECT_EQ(le(file, local, 4), 0x04034b50u);
        // The local header repeats the CRC and both sizes from its offset 14, and these 12 bytes
        // must match the central copy exactly.
        EXPECT_EQ(file.mid(local + 14, 12), file.mid(p + 16, 12)) << "CRC and sizes of " << name.toStdString();
        // Steps on assuming no extra field or comment follows the name.
        p += 46 + nameLength;
    }
}

TEST(ZipWriter, AWriteThatFailsIsReported)
{
    // Opened only for reading, so writes fail and finish must report that with a message.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    platform::sheet::ZipWriter zip(readOnly);
    zip.begin(QStringLiteral("a.xml"));
    zip.write(QByteArray("<a/>"));
    EXPECT_FALSE(zip.finish());
    EXPECT_FALSE(zip.error().isEmpty());
}

}  // namespace
