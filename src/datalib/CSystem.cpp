/*
 * Keeps the data library's single system object in a function-local slot: CreateSystemObject fills
 * it, SystemObject reads it and ReleaseSystemObject empties it. Errors take one path: SetLastError
 * stores the text and writes it to the log, and ShowError then shows it in a message box.
 * ReportError uses that path while the object exists and writes only to the log otherwise. The
 * filter controller is made on first request, and the remaining methods pass through to the
 * platform's message box, Jalali conversion and text log.
 */
#include "datalib/CSystem.h"

#include "datalib/CConnection.h"
#include "datalib/CDateCtrl.h"
#include "datalib/CFilterCtrl.h"
#include "platform/db/Error.h"
#include "platform/jalali/JalaliCore.h"
#include "platform/os/Interaction.h"
#include "platform/os/TextLog.h"

#include <algorithm>

namespace datalib {
namespace {

// A function-local static exists from the first call on, whatever the order of static
// initialisation; creating and releasing only change what it holds.
std::unique_ptr<CSystem>& systemObjectSlot()
{
    static std::unique_ptr<CSystem> object;
    return object;
}

// Each byte is masked with a value that changes along the text, so equal characters
// do not show as equal pairs.
unsigned char maskAt(qsizetype i)
{
    // The result is cut to one byte. Because 29 is odd, the masks of any 256 consecutive positions
    // are all different.
    return static_cast<unsigned char>((0xA7 + 29 * i) & 0xFF);
}

QString twoDigits(int n)
{
    // Pads to two digits, so 7 becomes "07" and 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

CSystem::CSystem() = default;
CSystem::~CSystem() = default;

void ReportError(const db::Error& error, const QString& heading)
{
    // With an empty heading only the server's message is kept; otherwise the heading takes the
    // first line.
    const QString text = heading.isEmpty() ? error.message() : heading + u'\n' + error.message();
    // Before CreateSystemObject or after ReleaseSystemObject there is no object to show the error,
    // so the text goes straight to the log.
    if (CSystem* system = SystemObject()) {
        system->SetLastError(text);
        system->ShowError();
    } else {
        platform::log().write(text);
    }
}

CFilterCtrl& CSystem::FilterCtrl()
{
    // Made on first request and kept until the system object is destroyed, so every caller gets
    // the same controller.
    if (!filterCtrl_)
        filterCtrl_ = std::make_unique<CFilterCtrl>();
    return *filterCtrl_;
}

std::unique_ptr<CConnection> CSystem::NewConnection(const QString& server, const QString& database,
                                                   const QString& user, const QString& password)
{
    return std::make_unique<CConnection>(server, database, user, password);
}

int CSystem::MsgBox(const QString& prompt, int buttons, const QString& title)
{
    return platform::MsgBox(prompt, buttons, title);
}

QString CSystem::ShamsiDate(const QDate& date, int format)
{
    if (!date.isValid()) {
        SetLastError(QStringLiteral("ShamsiDate: invalid date"));
        return QString();
    }
    const jalali::Date j = jalali::fromGregorian(date.year(), date.month(), date.day());
    const QString yyyy = QString::number(j.year);
    // Keeps only the last two digits of the four-digit Jalali year for the short formats.
    const QString yy = yyyy.right(2);
    const QString mm = twoDigits(j.month);
    const QString dd = twoDigits(j.day);
    const QLatin1Char slash('/');
    switch (format) {
    case 0: return yy + mm + dd;
    case 1: return yy + slash + mm + slash + dd;
    case 2: return yyyy + mm + dd;
    case 3: return yyyy + slash + mm + slash + dd;
    default:
        // Sets the last error for any format outside 0 to 3, and the caller gets the empty text.
        SetLastError(QStringLiteral("ShamsiDate: unknown format %1").arg(format));
        return QString();
    }
}

QString CSystem::EncodeStr(const QString& text)
{
    // The UTF-8 bytes are masked, so any character can be encoded. The mask depends only on the
    // byte's position, so the same text always gives the same result.
    const QByteArray bytes = text.toUtf8();
    QByteArray masked(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        masked[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ maskAt(i));
    // Each byte becomes two upper-case hex digits, so three UTF-8 bytes give six characters.
    return QString::fromLatin1(masked.toHex().toUpper());
}

QString CSystem::DecodeStr(const QString& encoded)
{
    const QString hex = encoded.trimmed();
    const auto isHexDigit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
               || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    };
    // QByteArray::fromHex skips characters that are not hex digits instead of failing. The even
    // length and the digits are therefore checked first, so malformed text is reported rather than
    // partly decoded.
    if (hex.size() % 2 != 0 || !std::all_of(hex.begin(), hex.end(), isHexDigit)) {
        SetLastError(QStringLiteral("DecodeStr: the text is not an encoded text"));
        return QString();
    }
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // XOR with the same position's mask a second time cancels the first, which restores the
    // original UTF-8 bytes.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ maskAt(i));
    return QString::fromUtf8(bytes);
}

void CSystem::ShowError()
{
    // lastError_ is not cleared after it is shown, so a later call shows the same text again.
    if (!lastError_.isEmpty())
        MsgBox(lastError_, platform::mb::Critical | platform::mb::RtlReading);
}

void CSystem::SetLastError(const QString& error)
{
    lastError_ = error;
    Log(error);
}

QString CSystem::LogFileName() const
{
    return platform::log().fileName();
}

void CSystem::SetLogFileName(const QString& path)
{
    platform::log().setFileName(path);
}

std::unique_ptr<CDateCtrl> CSystem::NewDateCtrl()
{
    return std::make_unique<CDateCtrl>();
}

void CSystem::Log(const QString& line)
{
    platform::log().write(line);
}

void CSystem::Done()
{
    // The flag lets a second call to Done pass without writing the release line again.
    if (done_)
        return;
    done_ = true;
    Log(QStringLiteral("Library released"));
}

CSystem* SystemObject()
{
    return systemObjectSlot().get();
}

CSystem* CreateSystemObject()
{
    auto& slot = systemObjectSlot();
    // Created only when the slot is empty, so repeated calls return the same object.
    if (!slot)
        slot = std::make_unique<CSystem>();
    return slot.get();
}

void ReleaseSystemObject()
{
    // Destroys the object; after this SystemObject returns nullptr and ReportError writes only to
    // the log.
    systemObjectSlot().reset();
}

}  // namespace datalib
