#pragma once
// The data library's system object, SystemObject: the one object of the library per
// run, with its message box, Jalali date texts, stored-password encoding, log, settings,
// filter controller and the program's interface object.

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace db {
class Error;
}

namespace datalib {

class CConnection;
class CDateCtrl;
class CFilterCtrl;
class LibraryInterface;

// The data library's system object: one per run. It gives the message box, Jalali
// date texts, the encoding of stored passwords, the library's own log and the
// settings that the program hands to the library.
class CSystem {
public:
    CSystem();
    ~CSystem();
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    // A new, unopened connection object.
    std::unique_ptr<CConnection> NewConnection(const QString& server, const QString& database, const QString& user,
                                               const QString& password);

    // Standard flags and answers (6 = Yes); an empty title is the application's.
    int MsgBox(const QString& prompt, int buttons = 0, const QString& title = QString());

    // Jalali text of a date. Formats: 0 "yymmdd", 1 "yy/mm/dd", 2 "yyyymmdd",
    // 3 "yyyy/mm/dd". An invalid date or an unknown format gives the empty text and
    // sets the last error.
    QString ShamsiDate(const QDate& date, int format);

    // Stored passwords are kept in this form: it hides a password from a casual glance
    // and protects nothing. The result is upper-case hexadecimal. Decoding text that
    // is not of this form gives the empty text and sets the last error.
    static QString EncodeStr(const QString& text);
    QString DecodeStr(const QString& encoded);

    // Shows the library's last error, if there is one.
    void ShowError();
    QString LastError() const { return lastError_; }
    void SetLastError(const QString& error);

    // The library's own text log and settings file.
    QString LogFileName() const;
    void SetLogFileName(const QString& path);
    QString SetFileName() const { return setFileName_; }
    void SetSetFileName(const QString& path) { setFileName_ = path; }

    int DateFormat() const { return dateFormat_; }
    void SetDateFormat(int format) { dateFormat_ = format; }
    int UserID() const { return userId_; }
    void SetUserID(int id) { userId_ = id; }
    QString CommandLibName() const { return commandLibName_; }
    void SetCommandLibName(const QString& name) { commandLibName_ = name; }
    QString ActiveReportClassName() const { return activeReportClassName_; }
    void SetActiveReportClassName(const QString& name) { activeReportClassName_ = name; }
    // The report-manager interface object that the library calls back.
    // The program's interface object that the library calls back (not owned).
    LibraryInterface* Interface() const { return interface_; }
    void SetInterface(LibraryInterface* object) { interface_ = object; }

    // The filter controller that the data views' Filter command shows.
    CFilterCtrl& FilterCtrl();

    // A new date-entry object, to be attached to a text box.
    std::unique_ptr<CDateCtrl> NewDateCtrl();

    // Writes one line to the library's log.
    void Log(const QString& line);

    // Release at the end of the run: the log gets its last line.
    void Done();

private:
    QString lastError_;
    QString setFileName_;
    int dateFormat_ = 0;
    int userId_ = 0;
    QString commandLibName_;
    QString activeReportClassName_;
    LibraryInterface* interface_ = nullptr;
    std::unique_ptr<CFilterCtrl> filterCtrl_;
    bool done_ = false;
};

// A database error as the library reports it: kept as the last error and shown, or
// written to the log when there is no system object. A heading ("خطا در اتصال به
// سرور") stands on its own line above the server's text.
void ReportError(const db::Error& error, const QString& heading = QString());
// The heading of a failure at one of the library's own entry points (its buttons, the
// loads the window system runs).
inline const QString kServerFailure = QStringLiteral("خطا در اتصال به سرور");

// The process-wide system object, or nullptr before it is created and after release.
CSystem* SystemObject();
// Creates it (once); returns it.
CSystem* CreateSystemObject();
void ReleaseSystemObject();

}  // namespace datalib
