#pragma once
// The program's report manager: it shares the library's system object and the
// report connection, carries the reporting user's name and looks up the printing
// parameters of a named report. The main window keeps one for the run.

#include <QString>

#include <memory>

namespace datalib {
class CConnection;
class CSystem;
}

namespace printing {

class CReportMan {
public:
    CReportMan() = default;
    ~CReportMan();
    CReportMan(const CReportMan&) = delete;
    CReportMan& operator=(const CReportMan&) = delete;

    // Reading gives SystemObject. Assigning creates SystemObject when there is none
    // and copies the given object's log and settings files and date format into it;
    // when SystemObject exists the assignment is ignored.
    datalib::CSystem* Template() const;
    void SetTemplate(const datalib::CSystem* aTemplate);

    // Makes ReportConnection equal to the connection's settings: kept when they are
    // the same, made again (time-outs 500 seconds) when they differ.
    void DefineConnection(datalib::CConnection* aConnection);

    // The reporting user's name, one text for the whole program.
    static QString rpUserName();
    static void SetrpUserName(const QString& name);

    // The title, signature, copies and ISO number of the latest parameters of a
    // report in force today; the outputs stay as they were unless exactly one row is
    // found. Every step ignores its own errors.
    void GetReportInfo(const QString& aReportName, QString& aTitle, QString& aSign, QString& aCopies, QString& aISONo);

    void Done() { done_ = true; }
    bool IsDone() const { return done_; }

    // Accepted and without effect.
    void ShowReport(const QString& aReportName, const QString& aCommandText, const QString& aParams);
    void GetReport(double aReportSN);
    void ShowReportForm(void* aOwnerForm);
    void InitBaseData(int aSysYear, double aAnbarSN);

private:
    bool done_ = false;
};

// The main window's report manager (null before the first login's new connection).
std::unique_ptr<CReportMan>& ReportManager();

}  // namespace printing
