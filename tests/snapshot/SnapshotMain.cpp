// Renders the program's windows offscreen to PNG files, with a fixed clock and user,
// so that a person can look at them: snapshot <output directory>
#include "calendar/ui/ShamsiD.h"
#include "datalib/CConnection.h"
#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/frmFilter.h"
#include "grids/frmShowHideCols.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/FlexGrid.h"
#include "security/Session.h"
#include "support/griddemo/frmGridDemo.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportViewer.h"
#include "printing/frmDesign/frmDesign.h"
#include "reports/estimate/Frm_Rpt_EstimateuntilHaml.h"
#include "analytics/monitoring/Frm_SalesMonitoring.h"
#include "reports/tree/frmReportTree.h"
#include "reports/tree/frmReportTree_Sum.h"
#include "reports/tree/ReportTreeQuery.h"
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include "datalib/SarCommand.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/JalaliCalendarPopup.h"
#include "platform/ui/JalaliDateEdit.h"
#include "printing/CXInterface.h"
#include "shell/mdiMain.h"
#include "app/Connections.h"
#include "app/Startup.h"
#include "calendar/ServerDate.h"
#include "printing/CReportMan.h"
#include "security/login/Login.h"
#include "security/login/frmXLogin.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "snapshot/ChartSnapshots.h"
#include "support/PivotTestWindow.h"
#include "platform/pivot/table/PivotParts.h"

#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

bool save(QWidget& window, const QString& directory, const QString& name)
{
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // before the next line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    platform::ui::installFontSubstitutions();
    // The first argument names the output directory, and "snapshots" under the current directory
    // is the default. mkpath also makes any missing parents and succeeds if the directory is
    // already there.
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("snapshots");
    QDir().mkpath(directory);

    // The fixed clock and user stand for the whole run, so every window below sees the same time
    // and user.
    testing_support::ServiceDoubles doubles;
    doubles.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
    doubles.user = testing_support::FakeUserAccount(QStringLiteral("manager"));
    // Paired with the ReleaseSystemObject at the end of main. The login section also releases the
    // object and creates it again, so later sections start from a fresh one.
    datalib::CreateSystemObject();

    // Its success is ANDed with every later snapshot, and the exit code at the end reflects all of
    // them.
    bool ok = testing_support::saveChartSnapshots(directory);
    {
        // The main window with its login window, then after a login with few rights.
        QTemporaryDir home;
        // These are the program's start steps, done by hand: a demo server, start files in a
        // temporary home, report paths, the server date query and the security connections. All of
        // them have to be in place before the main window's login can work.
        testing_support::InstallDemoServer(testing_support::GeneratedDemoServers());
        testing_support::WriteStartFiles(home.path());
        app::SetAppPaths(home.filePath(QStringLiteral("reports")));
        app::InstallServerDateQuery();
        app::OpenSecurityConnections();
        {
            shell::mdiMain window;
            window.resize(1024, 700);
            window.show();
            // The timer's slot is called directly to bring up the login window now instead of
            // waiting for the timer.
            window.tmrFirstForm_Timer();
            QApplication::processEvents();
            // Without a login window nothing is typed or clicked, but both main-window snapshots
            // are still written.
            auto* login = window.findChild<security::login::frmXLogin*>();
            if (login) {
                login->txtUserID->setText(QStringLiteral("104"));
                login->txtPassword->setText(QStringLiteral("barname104"));
            }
            QApplication::processEvents();
            ok &= save(window, directory, QStringLiteral("mdiMain-login"));
            if (login)
                login->cmdOK->click();
            // Deferred deletes are delivered between two event passes, so the closed login windows
            // are gone before the logged-in main window is grabbed.
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            ok &= save(window, directory, QStringLiteral("mdiMain"));
            window.close();
        }
        // The login section's state is undone: session windows, the report manager, the three
        // connections, the server date query, the embedded session factory and the session values.
        // The system object is then made anew, so later sections do not see a logged-in program.
        security::login::ReleaseSessionWindows();
        printing::ReportManager().reset();
        app::CloseConnection(app::ReportConnection());
        app::CloseConnection(app::CommonConnection());
        app::CloseConnection(app::SecurityConnection());
        calendar::SetServerDateQuery(nullptr);
        db::setEmbeddedSessionFactory(nullptr);
        grids::context().session() = security::SessionValues();
        datalib::ReleaseSystemObject();
        datalib::CreateSystemObject();
    }
    {
        // The date controls as a report window shows them, and the open calendar.
        QWidget form;
        form.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QFormLayout(&form);
        auto* from = new platform::ui::JalaliDateEdit(&form);
        from->setValue(QStringLiteral("050901"));
        auto* to = new platform::ui::JalaliDateEdit(&form);
        to->setValue(QStringLiteral("050922"));
        // Unlike the two above, this control is given text and its field commits it, so it shows
        // the state of entered text rather than of a value set in code.
        auto* wrong = new platform::ui::JalaliDateEdit(&form);
        wrong->setText(QStringLiteral("1404/12/30"));
        wrong->field()->commit();
        auto* shamsi = new calendar::ShamsiD(&form);
        shamsi->setDateString(QStringLiteral("920610"));
        layout->addRow(QStringLiteral("از تاريخ"), from);
        layout->addRow(QStringLiteral("تا تاريخ"), to);
        layout->addRow(QStringLiteral("تاريخ نادرست"), wrong);
        layout->addRow(QStringLiteral("ShamsiD"), shamsi);
        // Width 360, height from the form's size hint, so the grab fits the four rows.
        form.resize(360, form.sizeHint().height());
        form.show();
        ok &= save(form, directory, QStringLiteral("date-controls"));

        to->field()->showPopup();
        // When the field gives no popup after showPopup, no file is written and the run is marked
        // as failed.
        if (auto* popup = to->field()->popup())
            ok &= save(*popup, directory, QStringLiteral("date-picker-popup"));
        else
            ok = false;
    }
    {
        // The data views' command bar as the program's interface object dresses it:
        // rows at 16, 24 and 32 pixels, and a disabled row.
        printing::CXInterface dresser;
        // Four rows of the same sixteen commands, 64 buttons in all, each named "cmd" plus its
        // command (for example cmdFirst). The interface object dresses each button by that name.
        QWidget strip;
        strip.setLayoutDirection(Qt::RightToLeft);
        auto* rows = new QVBoxLayout(&strip);
        const std::pair<const char*, const char*> commands[] = {
            {"First", "اولين"},  {"Prev", "قبلي"},      {"Next", "بعدي"},         {"Last", "آخرين"},
            {"New", "جديد"},     {"Edit", "اصلاح"},     {"Delete", "حذف"},        {"Find", "جستجو"},
            {"Filter", "فيلتر"}, {"Refresh", "بازخواني"}, {"Print", "چاپ"},       {"Save", "ذخيره"},
            {"Abort", "انصراف"}, {"BatchSave", "ذخيره"}, {"BatchAbort", "انصراف"}, {"Close", "خروج"},
        };
        const std::pair<int, bool> looks[] = {{16, true}, {24, true}, {32, true}, {16, false}};
        for (const auto& [size, enabled] : looks) {
            auto* row = new QHBoxLayout;
            rows->addLayout(row);
            for (const auto& [name, caption] : commands) {
                auto* button = new datalib::SarCommand(&strip);
                button->setObjectName(QStringLiteral("cmd") + QLatin1String(name));
                button->setText(QString::fromUtf8(caption));
                button->setIconSize(QSize(size, size));
                button->setEnabled(enabled);
                dresser.SetCommandProperties(&strip, button, QLatin1String(name), false);
                row->addWidget(button);
            }
            // The stretch holds each row's buttons together at its leading edge instead of
            // spreading them across the strip.
            row->addStretch();
        }
        strip.show();
        ok &= save(strip, directory, QStringLiteral("command-icons"));
    }
    {
        // A data view over a demo company, dressed as the sales windows dress theirs.
        testing_support::InstallDemoServer(testing_support::GeneratedDemoServers());
        printing::CXInterface icons;
        // The interface object lives only in this block. It is unset again before the block ends,
        // so the system object never keeps a pointer to a destroyed object.
        datalib::SystemObject()->SetInterface(&icons);
        {
            datalib::CConnection connection(QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(),
                                            QString());
            connection.OpenConnection();
            testing_support::GridDemoWindow window(&connection);
            window.show();
            // Run fills the view. The second grab follows Outline(-1) and a refresh, and is saved
            // as the expanded view.
            window.Run();
            QApplication::processEvents();
            ok &= save(window, directory, QStringLiteral("data-view"));
            window.view()->Grid()->Outline(-1);
            window.view()->Grid()->Refresh();
            QApplication::processEvents();
            ok &= save(window, directory, QStringLiteral("data-view-expanded"));

            // Its printout: the preview of the grid as shown, its PDF and the design window.
            grids::context().session().CurrentUserName = QStringLiteral("مدير سيستم");
            window.view()->DataView()->SetTableName(QStringLiteral("vw_Production"));
            // The Print command opens its preview as a top-level window, so every top-level widget
            // is searched for a ReportViewer.
            window.view()->DataView()->RunCommand(datalib::kCmdPrint);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<platform::report::ReportViewer*>(top);
                if (!preview)
                    continue;
                // Events keep being processed until the report stops running, so the pages are
                // complete before the grab and the exports.
                while (preview->report()->IsRunning())
                    QApplication::processEvents();
                preview->resize(1000, 760);
                preview->SetZoom(-1);
                QApplication::processEvents();
                ok &= save(*preview, directory, QStringLiteral("report-preview"));
                QString why;
                const platform::report::Document& pages = preview->report()->Pages();
                const QString base = directory + QStringLiteral("/report-preview");
                // The four exports share the base name of the PNG. why receives a reason on
                // failure but is not printed; only the ANDed result counts.
                ok &= platform::report::ExportPdf(pages, base + QStringLiteral(".pdf"), preview->report()->Caption, &why);
                ok &= platform::report::ExportXlsx(pages, base + QStringLiteral(".xlsx"), &why);
                ok &= platform::report::ExportRtf(pages, base + QStringLiteral(".rtf"), &why);
                ok &= platform::report::ExportText(pages, base + QStringLiteral(".txt"), &why);
                // The design window opened by this tool is also top-level. It is searched for the
                // same way, saved and closed before the preview closes.
                preview->ClickTool(QStringLiteral("طراحي"));
                QApplication::processEvents();
                for (QWidget* other : QApplication::topLevelWidgets())
                    if (auto* design = qobject_cast<printing::frmDesign*>(other)) {
                        ok &= save(*design, directory, QStringLiteral("report-design"));
                        design->close();
                    }
                preview->close();
            }
            // Delivers the deleteLater calls of the closed preview and design windows before the
            // filter section begins.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            grids::context().session().CurrentUserName.clear();

            // The filter window for that data view, with one saved filter.
            datalib::CConnection& reporting = *(grids::context().reportConnection() = std::make_unique<datalib::CConnection>(
                                                    QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString()));
            reporting.OpenConnection();
            datalib::SystemObject()->SetUserID(42);
            grids::context().session().CurrentIdentifier = db::Decimal(111010, 4);
            grids::frmFilter filter;
            datalib::CFilterCtrl& ctrl = datalib::SystemObject()->FilterCtrl();
            // The filter control draws into the window's filter area and takes its fields from the
            // data view. Two criteria are set, then a name is typed and Add is clicked, so the
            // grab shows one saved filter.
            ctrl.SetFilterPictureBox(filter.picFilter);
            ctrl.Show(window.view()->DataView());
            ctrl.Panel()->setCriteria({{QStringLiteral("CustCatDesc"), QStringLiteral("contains"), QStringLiteral("سوپر"), QString()},
                                       {QStringLiteral("Customers"), QStringLiteral("ge"), QStringLiteral("2"), QString()}});
            filter.show();
            filter.txtFilterName->setText(QStringLiteral("سوپرماركتهاي بزرگ"));
            filter.cmdAddFilter->click();
            QApplication::processEvents();
            ok &= save(filter, directory, QStringLiteral("filter-window"));
            filter.close();
            grids::context().reportConnection().reset();

            grids::frmShowHideCols columns;
            columns.ShowCols(window.view()->Grid());
            columns.show();
            QApplication::processEvents();
            ok &= save(columns, directory, QStringLiteral("show-hide-cols"));
        }
        {
            // The production and sales comparison tree as its menu command opens it, and
            // its yearly totals.
            datalib::CConnection reporting(QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString());
            reporting.OpenConnection();
            reports::frmReportTree tree(&reporting);
            tree.show();
            // The first run uses the window's defaults. The second changes the period, the column
            // time and the alert options and runs again.
            tree.cmdOk_Click();
            QApplication::processEvents();
            ok &= save(tree, directory, QStringLiteral("frmReportTree"));
            tree.optColTime->setChecked(true);
            tree.optNowSal->click();
            tree.optAlertRedYellow->setChecked(true);
            tree.cmdOk_Click();
            QApplication::processEvents();
            ok &= save(tree, directory, QStringLiteral("frmReportTree-period-this-year"));
            reports::frmReportTree_Sum sum(&reporting);
            // The sum window is fed the statement and header built for that year's columns, with
            // an empty second argument to SumStatement.
            const auto inputs = reports::ReportTreeInputs::ForYear(1405);
            sum.ShowGrid(reports::ReportTreeQuery::SumStatement(inputs.columns, QString()),
                         reports::ReportTreeQuery::SumHeader(inputs.columns), inputs);
            sum.show();
            QApplication::processEvents();
            ok &= save(sum, directory, QStringLiteral("frmReportTree_Sum"));
            sum.close();
            tree.close();

            // Sales and shipping plans against actuals, run for this month.
            reports::Frm_Rpt_EstimateuntilHaml plans(&reporting);
            plans.show();
            plans.CmdTaj2_Click();
            QApplication::processEvents();
            ok &= save(plans, directory, QStringLiteral("Frm_Rpt_EstimateuntilHaml"));
            plans.close();

            // Real-time sales monitoring on ميرتاش پخش as user 42 sees it: every option,
            // layout 1 with the forecast and as percentages.
            grids::context().session().CurrentUserID = 42;
            analytics::Frm_SalesMonitoring monitoring(&reporting);
            monitoring.resize(1280, 760);
            monitoring.show();
            QApplication::processEvents();
            // One snapshot per option, named after the option's control name.
            for (const analytics::MonitoringOption option : analytics::SalesMonitoringQuery::Options()) {
                monitoring.OptionButton(option)->click();
                QApplication::processEvents();
                ok &= save(monitoring, directory,
                           QStringLiteral("Frm_SalesMonitoring-") + analytics::SalesMonitoringQuery::ControlName(option));
            }
            monitoring.Opt_CityPtype->click();
            monitoring.chk_Estimate->click();
            QApplication::processEvents();
            ok &= save(monitoring, directory, QStringLiteral("Frm_SalesMonitoring-Opt_CityPtype-chk_Estimate"));
            // The second click on chk_Estimate turns it off again, so the percentage snapshot does
            // not also show the forecast.
            monitoring.chk_Estimate->click();
            monitoring.Opt_JustCity->click();
            monitoring.Chk_Darsad->click();
            QApplication::processEvents();
            ok &= save(monitoring, directory, QStringLiteral("Frm_SalesMonitoring-Opt_JustCity-Chk_Darsad"));
            monitoring.close();
            grids::context().session() = security::SessionValues();
        }
        // Unset before the interface object goes out of scope, together with the embedded session
        // factory.
        datalib::SystemObject()->SetInterface(nullptr);
        db::setEmbeddedSessionFactory(nullptr);
    }
    {
        // The pivot on a sales star of a few thousand facts: regions with one opened,
        // years with one opened, a product filter; its member filter popup and its
        // field list searched.
        using platform::pivot::table::Axis;
        QTemporaryDir starDirectory;
        // The star's files live in the temporary directory. star is declared after that directory,
        // so it is destroyed before the directory is removed.
        auto star = testing_support::makePivotStar(starDirectory.path(), testing_support::PivotStarSize::Large);
        // 256u << 20 is 268,435,456.
        platform::pivot::CubeServer cubes(256u << 20);
        testing_support::PivotTestWindow window(cubes);
        window.resize(1280, 760);
        window.open(testing_support::pivotStarConnectionText(), QStringLiteral("Sales"));
        auto& pivot = window.pivot();
        testing_support::placeDefaultPivotLayout(pivot);
        pivot.addFieldSet(Axis::Filters, QStringLiteral("D_Product"));
        pivot.addTotal(QStringLiteral("درصد حاشيه سود"));
        pivot.setExpanded(QStringLiteral("D_Shop"), QStringLiteral("مركز"), true);
        pivot.setExpanded(QStringLiteral("D_Date"), QStringLiteral("1400"), true);
        pivot.setMemberFilter({QStringLiteral("D_Product"), 2, {QStringLiteral("5")}, true});
        window.show();
        // The pivot's pending work finishes before events are processed and the window is grabbed.
        // The chart step below does the same.
        pivot.waitForIdle();
        QApplication::processEvents();
        ok &= save(window, directory, QStringLiteral("PivotTestWindow"));

        platform::pivot::table::PivotFilterPopup popup(pivot, QStringLiteral("D_Product"));
        // Given its own window flag so the popup can be shown and grabbed by itself.
        popup.setWindowFlags(Qt::Window);
        popup.show();
        QApplication::processEvents();
        ok &= save(popup, directory, QStringLiteral("PivotTestWindow-filter-popup"));
        popup.setSearch(QStringLiteral("كيك"));
        QApplication::processEvents();
        ok &= save(popup, directory, QStringLiteral("PivotTestWindow-filter-popup-search"));

        pivot.fieldList()->setSearch(QStringLiteral("فروش"));
        QApplication::processEvents();
        ok &= save(*pivot.fieldList(), directory, QStringLiteral("PivotTestWindow-field-list"));

        // Its chart: branches by year, net sales only, as 3D columns.
        pivot.removeTotal(QStringLiteral("تعداد فروش"));
        pivot.removeTotal(QStringLiteral("درصد حاشيه سود"));
        pivot.setExpanded(QStringLiteral("D_Date"), QStringLiteral("1400"), false);
        window.setChartType(0);
        pivot.waitForIdle();
        QApplication::processEvents();
        ok &= save(window, directory, QStringLiteral("PivotTestWindow-chart"));
        window.close();
        db::setEmbeddedSessionFactory(nullptr);
    }
    datalib::ReleaseSystemObject();
    // Exit code 0 only when every image and export above was written.
    return ok ? 0 : 1;
}
