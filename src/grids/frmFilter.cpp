/*
 * Runs the filter dialog. The system object's filter controller does the filtering. A data view on
 * tFilterName lists the user's saved filters for the controller's current data view and lets the
 * user add or update them. The list is read on load and again on each later show, and picking a
 * row hands its clip to the controller. Filter and unfilter go through leaveAfter. The window
 * closes itself when another window takes activation, and busy_ holds that off while a command or
 * a save runs.
 */
#include "grids/frmFilter.h"

#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "platform/db/Error.h"
#include "platform/grid/FlexGrid.h"
#include "platform/os/Interaction.h"
#include "security/Session.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace grids {

frmFilter::frmFilter(QWidget* parent) : FormBase(parent)
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("فيلتر"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(585, 302);

    picFilter = new QWidget(this);
    picFilter->setObjectName(QStringLiteral("picFilter"));
    picFilter->setMinimumSize(385, 261);
    fraFilter = new QGroupBox(QStringLiteral(" نام فيلتر "), this);
    fraFilter->setObjectName(QStringLiteral("fraFilter"));
    picGrid = new QWidget(fraFilter);
    picGrid->setObjectName(QStringLiteral("picGrid"));
    txtFilterName = new QLineEdit(fraFilter);
    txtFilterName->setObjectName(QStringLiteral("txtFilterName"));
    cmdAddFilter = new QPushButton(QStringLiteral("فيلتر جديد"), fraFilter);
    cmdAddFilter->setObjectName(QStringLiteral("cmdAddFilter"));
    cmdUpdateFilter = new QPushButton(QStringLiteral("تصحيح فيلتر"), fraFilter);
    cmdUpdateFilter->setObjectName(QStringLiteral("cmdUpdateFilter"));
    picDetails = new QWidget(fraFilter);
    picDetails->setObjectName(QStringLiteral("picDetails"));
    txtName = new QLineEdit(picDetails);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtFilterClip = new QLineEdit(picDetails);
    txtFilterClip->setObjectName(QStringLiteral("txtFilterClip"));
    // picDetails holds the bound Name and FilterClip editors; it stays hidden because they only
    // carry the current row's values for the handlers.
    picDetails->hide();
    cmdFilter = new QPushButton(QStringLiteral("فيلتر"), this);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    cmdUnfilter = new QPushButton(QStringLiteral("لغو فيلتر"), this);
    cmdUnfilter->setObjectName(QStringLiteral("cmdUnfilter"));
    cmdCancel = new QPushButton(QStringLiteral("بازگشت"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* frame = new QVBoxLayout(fraFilter);
    frame->addWidget(picGrid, 1);
    frame->addWidget(txtFilterName);
    auto* saveButtons = new QHBoxLayout;
    saveButtons->addWidget(cmdAddFilter);
    saveButtons->addWidget(cmdUpdateFilter);
    frame->addLayout(saveButtons);
    frame->addWidget(picDetails);
    auto* top = new QHBoxLayout;
    top->addWidget(fraFilter, 2);  // the right part in a right-to-left window
    top->addWidget(picFilter, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdFilter);
    bottom->addWidget(cmdUnfilter);
    bottom->addStretch(1);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(cmdAddFilter, &QPushButton::clicked, this, [this] { cmdAddFilter_Click(); });
    connect(cmdUpdateFilter, &QPushButton::clicked, this, [this] { cmdUpdateFilter_Click(); });
    // Both commands go through leaveAfter, which closes the window after the command whatever it
    // did.
    connect(cmdFilter, &QPushButton::clicked, this,
            [this] { leaveAfter([](datalib::CFilterCtrl& ctrl) { ctrl.DoFilter(); }); });
    connect(cmdUnfilter, &QPushButton::clicked, this,
            [this] { leaveAfter([](datalib::CFilterCtrl& ctrl) { ctrl.UnFilter(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
}

frmFilter::~frmFilter()
{
    // Form_Unload resets dataView_, so Done runs at most once per data view across the two paths.
    if (dataView_)
        dataView_->Done();
}

void frmFilter::Form_Load()
{
    buildSavedFilters();
}

void frmFilter::showEvent(QShowEvent* event)
{
    // Read before the base call: that call loads the form on a first show, so reading it
    // afterwards could not tell the first show from later ones.
    const bool loadedBefore = IsLoaded();
    FormBase::showEvent(event);  // a first load builds the list itself
    if (!loadedBefore)
        return;
    // Loaded hidden at login, before any data view asked for it: the list belongs to
    // the data view the window is shown for, so it is read whenever it is shown.
    try {
        buildSavedFilters();
    } catch (const db::Error& error) {
        // A database failure while rereading is reported, and the window still shows with the list
        // as it was.
        datalib::ReportError(error, datalib::kServerFailure);
    }
}

void frmFilter::buildSavedFilters()
{
    datalib::CSystem* system = datalib::SystemObject();
    datalib::CConnection* connection = ReportConnection();
    // Nothing is built or read without a system object, a data view under the controller or a
    // report connection; dataView_ then stays as it was.
    if (!system || !system->FilterCtrl().DataView() || !connection)
        return;
    datalib::CFilterCtrl& ctrl = system->FilterCtrl();
    // The data view is made once per load; later calls only change its where clause and refresh.
    if (!dataView_)
        makeSavedFilters(connection);
    // For user 7 the clause reads tFilterName.UserID = 7 AND tFilterName.DataViewID = followed by
    // the controller's data view id as db::SqlLiteral renders it.
    dataView_->SetSQLWhere(QStringLiteral("tFilterName.UserID = ") + QString::number(system->UserID()) +
                           QStringLiteral(" AND tFilterName.DataViewID = ") + db::SqlLiteral(ctrl.DataView()->id()));
    dataView_->Refresh(false, false);
}

void frmFilter::makeSavedFilters(datalib::CConnection* connection)
{
    picDetails->hide();
    dataView_ = CreateDataView(connection);
    // The grid is placed in picGrid and the bound editors in picDetails.
    dataView_->Init(picGrid, picDetails, nullptr, nullptr, 15);
    dataView_->SetTableName(QStringLiteral("tFilterName"));
    // The server forms a new filter's key from the identifier given as its default.
    dataView_->SetInsertSPName(QStringLiteral("_tFilterName_Insert"));
    datalib::CFields& fields = dataView_->Fields();
    // Fields added with nullptr have no editor; the add and update handlers set their values in
    // code.
    fields.Add(QStringLiteral("FilterNameSN"), nullptr, 1)
        .SetDefaultValue(db::Value::decimal(grids::context().session().CurrentIdentifier));
    fields.Add(QStringLiteral("Name"), txtName);
    fields.Add(QStringLiteral("UserID"), nullptr, 1);
    fields.Add(QStringLiteral("DataViewID"), nullptr, 1);
    fields.Add(QStringLiteral("FilterClip"), txtFilterClip, 1);
    // The list shows the names; the rest is the details of the row under the cursor.
    connect(dataView_.get(), &CXDataView::GetGridProperties, this, [this] {
        // Applied whenever the data view asks for grid properties: the four columns other than
        // Name are hidden, Name gets its caption and stretches to the grid's width.
        platform::grid::FlexGrid* g = dataView_->Grid();
        for (const char* key : {"FilterNameSN", "UserID", "DataViewID", "FilterClip"})
            g->SetColHidden(g->ColIndex(QString::fromLatin1(key)), true);
        g->SetTextMatrix(0, g->ColIndex(QStringLiteral("Name")), QStringLiteral("نام فيلتر"));
        g->SetExtendLastCol(true);
    });
    connect(dataView_.get(), &CXDataView::FillDetailsWithData, this,
            [this](datalib::CFields* clip, bool fetched) { DataView_FillDetailsWithData(clip, fetched); });
}

void frmFilter::Form_Unload(bool& cancel)
{
    Q_UNUSED(cancel);
    if (dataView_) {
        // Releasing the view here means the next load builds a new one against the connection
        // current at that time.
        dataView_->Done();
        dataView_.reset();
    }
}

void frmFilter::DataView_FillDetailsWithData(datalib::CFields* aClip, bool aFetched)
{
    Q_UNUSED(aClip);
    // Only a row actually fetched from the list is copied; otherwise the name box and the
    // controller's clip are left alone.
    if (!aFetched)
        return;
    txtFilterName->setText(txtName->text());
    // The name box takes the row's name, so a following update saves under it, and the controller
    // takes the saved clip.
    if (datalib::CSystem* system = datalib::SystemObject())
        system->FilterCtrl().SetFilterClip(txtFilterClip->text());
}

bool frmFilter::nameAndClip(QString* name, QString* clip) const
{
    datalib::CSystem* system = datalib::SystemObject();
    if (!dataView_ || !system)
        return false;
    *name = txtFilterName->text().trimmed();
    *clip = system->FilterCtrl().FilterClip();
    // The clip comes from the controller, not from txtFilterClip, so the criteria saved are the
    // ones it holds now. An empty trimmed name or an empty clip makes add and update do nothing,
    // with no message.
    return !name->isEmpty() && !clip->isEmpty();
}

bool frmFilter::maySave() const
{
    // A location without an identifier works view only: its filters would have no key.
    if (dataView_ && dataView_->AccessRight() == datalib::kAccessViewOnly) {
        // Only the view-only right blocks. Without a data view the check passes, but callers run
        // nameAndClip first, and that has already failed in that case.
        platform::MsgBox(QStringLiteral("اجازه ذخيره فيلتر را نداريد"),
                         platform::mb::Exclamation | platform::mb::RtlReading, QStringLiteral("توجه"));
        return false;
    }
    return true;
}

void frmFilter::cmdAddFilter_Click()
{
    QString name, clip;
    // nameAndClip runs first, so the permission message only appears when there is something to
    // save.
    if (!nameAndClip(&name, &clip) || !maySave())
        return;
    datalib::CSystem* system = datalib::SystemObject();
    // busy_ is set across the insert so that an activation change during it does not close the
    // window.
    busy_ = true;
    dataView_->AddNew();
    datalib::CFields& fields = dataView_->Fields();
    fields.Item(QStringLiteral("Name"))->SetValue(db::Value::text(name));
    fields.Item(QStringLiteral("UserID"))->SetValue(db::Value::integer(system->UserID()));
    fields.Item(QStringLiteral("DataViewID"))->SetValue(db::Value::text(system->FilterCtrl().DataView()->id()));
    fields.Item(QStringLiteral("FilterClip"))->SetValue(db::Value::text(clip));
    dataView_->Save();
    busy_ = false;
}

void frmFilter::cmdUpdateFilter_Click()
{
    QString name, clip;
    if (!nameAndClip(&name, &clip) || !maySave())
        return;
    busy_ = true;
    // Edit works on the row under the cursor, the one whose details were last fetched. If the view
    // does not enter edit state, nothing is written.
    dataView_->Edit();
    if (dataView_->State() == datalib::kStateEdit) {
        datalib::CFields& fields = dataView_->Fields();
        fields.Item(QStringLiteral("Name"))->SetValue(db::Value::text(name));
        fields.Item(QStringLiteral("FilterClip"))->SetValue(db::Value::text(clip));
        dataView_->Save();
    }
    busy_ = false;
}

void frmFilter::leaveAfter(const std::function<void(datalib::CFilterCtrl&)>& command)
{
    busy_ = true;
    if (datalib::CSystem* system = datalib::SystemObject())
        command(system->FilterCtrl());
    // Pending events run while busy_ still blocks closing on activation changes; only then is
    // busy_ cleared and the window closed.
    QApplication::processEvents();
    busy_ = false;
    close();
}

void frmFilter::changeEvent(QEvent* event)
{
    FormBase::changeEvent(event);
    // Only losing activation counts, and not while hidden or busy; the decision itself waits for
    // closeLater's zero-time timer.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && !busy_)
        closeLater();
}

void frmFilter::closeLater()
{
    // The user activated another window: leave, unless what became active is part of
    // this window (a list's or the date picker's popup, a message of ours).
    QTimer::singleShot(0, this, [this] {
        // The zero timeout lets Qt finish switching activation, so activeWindow names the new
        // window when this runs.
        QWidget* active = QApplication::activeWindow();
        // Walking up the parents: any active window that has this form as an ancestor keeps it
        // open.
        for (QWidget* w = active; w; w = w->parentWidget())
            if (w == this)
                return;
        QWidget* modal = QApplication::activeModalWidget();
        // An open popup, or a modal window other than this one, also keeps it open.
        if (QApplication::activePopupWidget() || (modal && modal != this))
            return;
        // Visibility and busy_ are checked again because either may have changed before the timer
        // fired.
        if (isVisible() && !busy_)
            close();
    });
}

}  // namespace grids
