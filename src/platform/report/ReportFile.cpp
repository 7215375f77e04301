#include "platform/report/ReportFile.h"

#include <QBuffer>
#include <QIODevice>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace platform::report {

namespace {

// The size of the file being read: no count may claim more than is left of it.
thread_local qint64 fileSize = 0;

// Limits a reader checks before it makes anything of that size.
constexpr quint32 kMaxPages = 200'000;
constexpr quint32 kMaxItems = 2'000'000;
constexpr quint32 kMaxContents = 1'000'000;
constexpr int kMaxPicture = 64 * 1024 * 1024;
constexpr int kMaxText = 1024 * 1024;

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

bool readBytes(QDataStream& in, QByteArray& bytes, int limit)
{
    quint32 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok)
        return false;
    if (size == 0xFFFFFFFFu) {
        bytes.clear();
        return true;
    }
    // Never more than the file still holds, whatever a damaged count says.
    if (size > quint32(limit) || qint64(size) > fileSize - in.device()->pos())
        return false;
    bytes.resize(qsizetype(size));
    return in.readRawData(bytes.data(), int(size)) == int(size);
}

bool readText(QDataStream& in, QString& text)
{
    QByteArray bytes;
    if (!readBytes(in, bytes, kMaxText))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

}  // namespace

bool SaveDocument(const Document& document, const QString& path, QString* error)
{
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
    QDataStream in(&file);
    fileSize = file.size();
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kRdfMagic)
        return fail(QStringLiteral("not a report document"));
    if (version != kRdfVersion)
        return fail(QStringLiteral("a report document of another version (%1)").arg(version));
    const QString damaged = QStringLiteral("the report document is damaged");
    Document read;
    quint32 pages = 0;
    in >> pages;
    if (in.status() != QDataStream::Ok || pages > kMaxPages)
        return fail(damaged);
    for (quint32 p = 0; p < pages; ++p) {
        qint32 w = 0, h = 0;
        quint32 items = 0;
        in >> w >> h >> items;
        if (in.status() != QDataStream::Ok || items > kMaxItems || w < 0 || h < 0)
            return fail(damaged);
        Page page;
        page.size = QSize(w, h);
        page.items.reserve(std::min<quint32>(items, 4096));
        for (quint32 i = 0; i < items; ++i) {
            PageItem item;
            quint8 kind = 0;
            qint32 x = 0, y = 0, iw = 0, ih = 0, align = 0, lineWidth = 0;
            quint32 fore = 0, back = 0;
            bool hasBack = false;
            in >> kind >> x >> y >> iw >> ih;
            if (kind > quint8(PageItem::Kind::Image))
                return fail(damaged);
            item.kind = PageItem::Kind(kind);
            item.rect = QRect(x, y, iw, ih);
            if (!readText(in, item.text) || !readText(in, item.family))
                return fail(damaged);
            in >> item.pointSize >> item.bold >> item.italic >> fore >> hasBack >> back >> align >> item.rightToLeft >>
                item.border >> lineWidth;
            item.fore = QColor::fromRgba(fore);
            if (hasBack)
                item.back = QColor::fromRgba(back);
            item.align = align;
            item.lineWidth = lineWidth;
            QByteArray picture;
            if (!readBytes(in, picture, kMaxPicture))
                return fail(damaged);
            if (!picture.isEmpty() && !item.image.loadFromData(picture, "PNG"))
                return fail(damaged);
            if (!readText(in, item.control) || in.status() != QDataStream::Ok)
                return fail(damaged);
            page.items.push_back(std::move(item));
        }
        read.pages.push_back(std::move(page));
    }
    quint32 contents = 0;
    in >> contents;
    if (in.status() != QDataStream::Ok || contents > kMaxContents)
        return fail(damaged);
    for (quint32 i = 0; i < contents; ++i) {
        ContentsEntry entry;
        qint32 page = 0;
        if (!readText(in, entry.path))
            return fail(damaged);
        in >> page;
        if (in.status() != QDataStream::Ok || page < 0 || quint32(page) >= std::max<quint32>(pages, 1))
            return fail(damaged);
        entry.page = page;
        read.contents.push_back(std::move(entry));
    }
    if (!in.atEnd())
        return fail(damaged);
    document = std::move(read);
    return true;
}

}  // namespace platform::report
