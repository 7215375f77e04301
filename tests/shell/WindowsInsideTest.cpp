// Windows inside the main window's MDI area, after a real login: a data view knows the
// window it belongs to (its saved filters, its Close command), the first Filter
// command shows the user's saved filters, and Enter moves on inside a window.
#include "datalib/CConnection.h"
#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/DataViewWrappers.h"
#include "grids/FormBase.h"
#include "grids/WindowHost.h"
#include "grids/frmFilter.h"
#include "platform/db/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "security/Credential.h"
#include "security/login/Login.h"
#include "shell/mdiMain.h"
#include "support/Doubles.h"
#include "support/Printers.h"
#include "support/StartedProgram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A report window with a data view over the years of the reporting database, with the
// Find/Filter and Close commands.
class frmYears : public QWidget {
public:
    // Lays out a command strip above a grid area, with stretch 1 so the grid takes the extra
    // height. It then makes a data view on the report connection and attaches it to the two areas
    // with the Find/Filter and Close options. Only after that does it name the Years table and
    // read its rows with Refresh.
    frmYears()
    {
        setObjectName(QStringLiteral("frmYears"));
        setWindowTitle(QStringLiteral("سالها"));
        auto* layout = new QVBoxLayout(this);
        picCommands = new QWidget(this);
        picGrid = new QWidget(this);
        layout->addWidget(picCommands);
        layout->addWidget(picGrid, 1);
        view = grids::CreateDataView(grids::ReportConnection());
        view->Init(picGrid, nullptr, picCommands, nullptr, datalib::kOptFindFilter | datalib::kOptClose);
        view->SetTableName(QStringLiteral("Years"));
        view->Refresh();
        resize(400, 300);
    }
    // The destructor body runs before the members and the QWidget base are destroyed. So Done is
    // called while the view and both of its areas still exist.
    ~frmYears() override { view->Done(); }
    QWidget* picCommands;
    QWidget* picGrid;
    std::unique_ptr<grids::CXDataView> view;
};

class WindowsInsideTest : public ::testing::Test {
protected:
    // Static because the program member's initializer calls it. The services member is declared
    // before the program member, so it is built first and already exists when the clock and the
    // message time are set here.
    static std::unique_ptr<testing_support::StartedProgram> startProgram(testing_support::ServiceDoubles& services)
    {
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        services.messages.openMilliseconds = 150;  // as a real message, with the event loop running
        return std::make_unique<testing_support::StartedProgram>();
    }
    // Stopping the first-form timer keeps that timer's first form from coming up. The test instead
    // logs user 69 in directly through LoginUser and then runs After_Login, as a finished login
    // would.
    WindowsInsideTest()
    {
        main = std::make_unique<shell::mdiMain>();
        main->show();
        main->tmrFirstForm()->stop();
        EXPECT_TRUE(security::login::LoginUser(security::login::kSystemNO, QStringLiteral("69"),
                                               security::MakeCredential(QStringLiteral("69"), QStringLiteral("fanavari69"))));
        main->After_Login();
    }
    // The main window goes first, then the started program, the reverse of the order in which they
    // were made.
    ~WindowsInsideTest() override
    {
        main.reset();
        program.reset();
    }
    // The factory lambda only makes a frmYears, so the static_cast back is valid. Kind C is what
    // the tests then check, expecting a window inside an MDI subwindow.
    frmYears* openYears()
    {
        grids::OpenOptions options;
        options.kind = grids::OpenKind::C;
        return static_cast<frmYears*>(grids::ShowMdiChild(QStringLiteral("frmYears"), [] { return new frmYears; }, options));
    }
    // Posted deleteLater calls are delivered between two event passes, so a closed window and its
    // frame are really destroyed. The Close test relies on this to see its QPointer cleared.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    testing_support::ServiceDoubles services;
    std::unique_ptr<testing_support::StartedProgram> program = startProgram(services);
    std::unique_ptr<shell::mdiMain> main;
};

TEST_F(WindowsInsideTest, TheFirstFilterAfterLoginShowsTheUsersFilters)
{
    {
        // The connection lives only in this block, so the three rows are written and it is closed
        // before the window opens. Of the three filters, only the first belongs to both user 69
        // and frmYears, which is why exactly one name is expected below.
        db::Connection reporting;
        reporting.Open(QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString());
        reporting.Execute(QStringLiteral(
            "INSERT INTO tFilterName (FilterNameSN, Name, UserID, DataViewID, FilterClip) VALUES "
            "(101.2010, N'سالهاي اخير', 69, 'frmYears', ''), (102.2010, N'ماه جاري', 69, 'frmMonths', ''), "
            "(103.2010, N'سالهاي ديگران', 42, 'frmYears', '')"));
    }
    frmYears* years = openYears();
    ASSERT_NE(years, nullptr);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(years->parentWidget())) << "inside the main window";
    EXPECT_EQ(years->view->id(), QStringLiteral("frmYears")) << "its own window's name, not the main window's";

    QStringList shown;
    bool seen = false;
    // The zero-delay timer has to fire inside the event loop that the Filter command runs while
    // its window is up. The checks after click() read what it collected. It copies the Name column
    // of each non-fixed row of the saved-filter grid, then cancels the window so that click() can
    // return.
    QTimer::singleShot(0, [&] {
        auto* filter = security::login::FilterWindow();
        seen = filter && filter->isVisible();
        if (filter && filter->SavedFilters()) {
            platform::grid::FlexGrid* g = filter->SavedFilters()->Grid();
            for (int r = g->FixedRows(); r < g->Rows(); ++r)
                shown << g->TextMatrix(r, g->ColIndex(QStringLiteral("Name")));
        }
        if (filter)
            filter->cmdCancel->click();
    });
    // CommandButton can give null, for example for a command the view was not given, hence the
    // assertion before the click.
    QAbstractButton* button = years->view->DataView()->CommandButton(datalib::kCmdFilter);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(seen) << "the filter window came up";
    EXPECT_EQ(shown, QStringList{QStringLiteral("سالهاي اخير")}) << "this user's filters of this window";
}

TEST_F(WindowsInsideTest, CloseClosesItsOwnWindowOnly)
{
    frmYears* years = openYears();
    ASSERT_NE(years, nullptr);
    // A QPointer becomes null once the subwindow is deleted. That is how the test sees that the
    // frame is gone and not just hidden.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(years->parentWidget());
    ASSERT_TRUE(sub);
    years->view->DataView()->CommandButton(datalib::kCmdClose)->click();
    settle();
    EXPECT_TRUE(main->isVisible()) << "the program goes on";
    EXPECT_FALSE(sub) << "the report window and its frame are gone";
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

// A FormBase with two line edits and key preview turned on. The Enter test depends on the form
// seeing the key before the focused edit does.
class frmTwoBoxes : public grids::FormBase {
public:
    frmTwoBoxes()
    {
        setObjectName(QStringLiteral("frmTwoBoxes"));
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
        SetKeyPreview(true);
    }
    QLineEdit* first;
    QLineEdit* second;
};

TEST_F(WindowsInsideTest, EnterMovesOnInsideTheMainWindow)
{
    grids::OpenOptions options;
    options.kind = grids::OpenKind::C;
    auto* form = static_cast<frmTwoBoxes*>(
        grids::ShowMdiChild(QStringLiteral("frmTwoBoxes"), [] { return new frmTwoBoxes; }, options));
    ASSERT_NE(form, nullptr);
    // QWidget::hasFocus is true only for the focus widget of the active window. The main window
    // holding the MDI area is made active before focus is set and Return is sent.
    QApplication::setActiveWindow(main.get());
    form->first->setFocus();
    QTest::keyClick(form->first, Qt::Key_Return);
    EXPECT_TRUE(form->second->hasFocus());
}

}  // namespace
