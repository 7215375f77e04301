/*
 * Saves and loads a report Document as a binary file: SaveDocument streams the magic, the version,
 * each page with its items and then the contents entries through a QDataStream, and LoadDocument
 * reads the same fields back in the same order with the bounds-checking Reader. Both sides must
 * change together, because the file carries no field names or offsets and one field added, dropped
 * or reordered shifts every read after it. Loading builds a separate Document and hands it over
 * only after the last byte has been checked.
 */
#include "platform/report/ReportFile.h"

#include <QBuffer>
#include <QIODevice>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace platform::report {

namespace {

// Limits a reader checks before it makes anything of that size.
constexpr quint32 kMaxPages = 200'000;
constexpr quint32 kMaxItems = 2'000'000;
constexpr quint32 kMaxContents = 1'000'000;
constexpr int kMaxPicture = 64 * 1024 * 1024;
constexpr int kMaxText = 1024 * 1024;
// Coordinates and sizes in twips: far beyond any paper, and sums of two stay in an int.
constexpr qint32 kMaxTwips = 1 << 24;

bool inRange(qint32 v) { return v >= -kMaxTwips && v <= kMaxTwips; }

// A null image becomes a null byte array, which the reader turns into size 0, so no PNG decode is
// attempted on load.
QByteArray png(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeText(QDataStream& out, const QString& text)
{
    out << text.toUtf8();
}

// Reads what SaveDocument wrote (QDataStream's big-endian encoding) from the file's
// bytes in memory. Every read is checked against what is left, so a damaged count
// can neither run past the end nor make anything larger than the file.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : p_(reinterpret_cast<const uchar*>(bytes.constData())), end_(p_ + bytes.size())
    {
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    std::size_t left() const { return std::size_t(end_ - p_); }

    // Assembles the next bytes most significant first, matching QDataStream's big-endian output.
    // When too few bytes remain it clears ok_ and returns 0, and every later read then fails too,
    // so callers can check ok() once after a run of reads.
    quint64 unsignedOf(int bytes)
    {
        if (!ok_ || left() < std::size_t(bytes)) {
            ok_ = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p_[i];
        p_ += bytes;
        return v;
    }
    quint8 u8() { return quint8(unsignedOf(1)); }
    quint16 u16() { return quint16(unsignedOf(2)); }
    quint32 u32() { return quint32(unsignedOf(4)); }
    qint32 i32() { return qint32(u32()); }
    bool boolean() { return u8() != 0; }
    // The eight bytes are gathered into an integer and then copied bit for bit into the double, so
    // the result is the same whatever the host's byte order.
    double real()
    {
        const quint64 bits = unsignedOf(8);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // A QByteArray as written: its size (0xFFFFFFFF for a null one), then its bytes.
    bool bytes(const char*& data, quint32& size, quint32 limit)
    {
        size = u32();
        data = nullptr;
        if (!ok_)
            return false;
        if (size == 0xFFFFFFFFu) {
            size = 0;
            return true;
        }
        // Checking against left() stops a damaged size from pointing past the buffer. The returned
        // data points into the caller's QByteArray, which must outlive its use.
        if (size > limit || size > left()) {
            ok_ = false;
            return false;
        }
        data = reinterpret_cast<const char*>(p_);
        p_ += size;
        return true;
    }
    bool text(QString& out)
    {
        const char* data = nullptr;
        quint32 size = 0;
        if (!bytes(data, size, quint32(kMaxText)))
            return false;
        out = size ? QString::fromUtf8(data, qsizetype(size)) : QString();
        return true;
    }

private:
    const uchar* p_;
    const uchar* end_;
    bool ok_ = true;
};

}  // namespace

bool SaveDocument(const Document& document, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file, and only commit() replaces the file at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    out << kRdfMagic << kRdfVersion;
    out << quint32(document.pages.size());
    for (const Page& page : document.pages) {
        out << qint32(page.size.width()) << qint32(page.size.height()) << quint32(page.items.size());
        for (const PageItem& item : page.items) {
            out << quint8(item.kind) << qint32(item.rect.x()) << qint32(item.rect.y()) << qint32(item.rect.width())
                << qint32(item.rect.height());
            writeText(out, item.text);
            writeText(out, item.family);
            // The background is written as a validity flag plus a colour (0 when invalid), so the
            // loader can restore an invalid QColor rather than black.
            out << item.pointSize << item.bold << item.italic << quint32(item.fore.rgba())
                << item.back.isValid() << quint32(item.back.isValid() ? item.back.rgba() : 0) << qint32(item.align)
                << item.rightToLeft << item.border << qint32(item.lineWidth);
            out << png(item.image);
            writeText(out, item.control);
        }
    }
    out << quint32(document.contents.size());
    for (const ContentsEntry& entry : document.contents) {
        writeText(out, entry.path);
        out << qint32(entry.page);
    }
    // Stream errors stick, so one check after all writes covers every field; cancelWriting then
    // ensures the later commit is never reached.
    if (out.status() != QDataStream::Ok) {
        file.cancelWriting();
        if (error)
            *error = file.errorString().isEmpty() ? QStringLiteral("write error") : file.errorString();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool LoadDocument(Document& document, const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The whole file is read into memory so that Reader can check every count against the bytes
    // that remain.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    Reader in(bytes);
    const quint32 magic = in.u32();
    const quint16 version = in.u16();
    // The magic is checked before the version, so a foreign file gets "not a report document"
    // instead of a version message.
    if (!in.ok() || magic != kRdfMagic)
        return fail(QStringLiteral("not a report document"));
    if (version != kRdfVersion)
        return fail(QStringLiteral("a report document of another version (%1)").arg(version));
    const QString damaged = QStringLiteral("the report document is damaged");
    // Filled apart from document, so the caller's document stays as it was on any failure path.
    Document read;
    const quint32 pages = in.u32();
    if (!in.ok() || pages > kMaxPages)
        return fail(damaged);
    for (quint32 p = 0; p < pages; ++p) {
        const qint32 w = in.i32(), h = in.i32();
        const quint32 items = in.u32();
        if (!in.ok() || items > kMaxItems || w < 0 || h < 0 || w > kMaxTwips || h > kMaxTwips)
            return fail(damaged);
        Page page;
        page.size = QSize(w, h);
        // The reservation is capped at 4096 so that a large but allowed count does not allocate up
        // front; the vector still grows as items are actually read.
        page.items.reserve(std::min<quint32>(items, 4096));
        for (quint32 i = 0; i < items; ++i) {
            PageItem item;
            const quint8 kind = in.u8();
            const qint32 x = in.i32(), y = in.i32(), iw = in.i32(), ih = in.i32();
            // Accepts only kind values up to Image's value before casting to the enum.
            if (!in.ok() || kind > quint8(PageItem::Kind::Image) || !inRange(x) || !inRange(y) || !inRange(iw) ||
                !inRange(ih))
                return fail(damaged);
            item.kind = PageItem::Kind(kind);
            item.rect = QRect(x, y, iw, ih);
            if (!in.text(item.text) || !in.text(item.family))
                return fail(damaged);
            item.pointSize = in.real();
            item.bold = in.boolean();
            item.italic = in.boolean();
            const quint32 fore = in.u32();
            const bool hasBack = in.boolean();
            const quint32 back = in.u32();
            item.align = in.i32();
            item.rightToLeft = in.boolean();
            item.border = in.boolean();
            item.lineWidth = in.i32();
            item.fore = QColor::fromRgba(fore);
            if (hasBack)
                item.back = QColor::fromRgba(back);
            const char* picture = nullptr;
            quint32 pictureSize = 0;
            if (!in.bytes(picture, pictureSize, quint32(kMaxPicture)))
                return fail(damaged);
            // A picture that is present but not valid PNG makes the whole file count as damaged.
            if (pictureSize && !item.image.loadFromData(reinterpret_cast<const uchar*>(picture), int(pictureSize), "PNG"))
                return fail(damaged);
            if (!in.text(item.control) || !in.ok())
                return fail(damaged);
            page.items.push_back(std::move(item));
        }
        read.pages.push_back(std::move(page));
    }
    const quint32 contents = in.u32();
    if (!in.ok() || contents > kMaxContents)
        return fail(damaged);
    for (quint32 i = 0; i < contents; ++i) {
        ContentsEntry entry;
        if (!in.text(entry.path))
            return fail(damaged);
        const qint32 page = in.i32();
        // Valid page indices are 0 to pages-1, for example 0 to 2 when there are 3 pages; when
        // there are no pages, max(pages, 1) still lets page 0 through.
        if (!in.ok() || page < 0 || quint32(page) >= std::max<quint32>(pages, 1))
            return fail(damaged);
        entry.page = page;
        read.contents.push_back(std::move(entry));
    }
    // Trailing bytes after the contents are treated as damage too, not ignored.
    if (!in.atEnd())
        return fail(damaged);
    document = std::move(read);
    return true;
}

}  // namespace platform::report
