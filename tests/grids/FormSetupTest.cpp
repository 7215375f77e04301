/*
 * Tests the grids form helpers: the ManiFest tuning that puts each frame holding option buttons
 * onto a picture box with a caption label, its rollback, the centring of windows in the main
 * window's client area, SetupForm, ApplyFormFonts and ControlTypeName. TheManiFest() is one object
 * shared by every test, and PictureBox answers only between ChangeCtlContainer and RollbackTuning.
 * So each test that tunes a window also rolls it back before the window dies. In the same way the
 * centring tests clear the client area and icon they set.
 */
#include "grids/FormSetup.h"

#include "datalib/DataCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

// A control of the same class name that declares no colours.
namespace legacy {
// Shares its class name with platform::grid::FlexGrid, so ApplyFormFonts treats it as a grid, but
// it has no colour properties. Its Q_OBJECT is why FormSetupTest.moc is included at the end.
class FlexGrid : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};
}  // namespace legacy

namespace {

using grids::TheManiFest;

// Creates a widget owned by parent and names it, since tuning and the checks find controls by
// object name. The text is applied only to QAbstractButton kinds; for a QLineEdit or QWidget it is
// ignored at compile time.
template <class T>
T* make(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QAbstractButton, T>)
        widget->setText(text);
    return widget;
}

// findChildren searches every descendant, so labels inside picture boxes count too. Sorting makes
// the list independent of creation order, e.g. FrameTuning_lbl1 comes before FrameTuning_pic1.
QStringList tuningNames(const QWidget& form)
{
    QStringList names;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (widget->objectName().startsWith(QLatin1String("FrameTuning_")))
            names << widget->objectName();
    }
    names.sort();
    return names;
}

// Posted layout requests are delivered first so the layouts have placed every control before
// placements() or grab() reads them.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// A report window's options: a sort frame (two option buttons and a check box in a
// grid), a kind frame (one option button and a note in a row, with stretch) and a
// date frame without option buttons.
class ManiFestTest : public ::testing::Test {
protected:
    // The grid's margins, spacing, row stretch and cells are set to unusual values so the rollback
    // test can tell they came back. optSortName is added after optSortCode but sits in column 1,
    // so the cells are checked by position, not by order of adding. The kind row mixes a widget, a
    // stretch and a stretched widget.
    ManiFestTest()
    {
        window.setObjectName(QStringLiteral("frmOptions"));
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);

        fraSort = make<QGroupBox>(&window, "fraSort");
        fraSort->setTitle(QStringLiteral("ترتيب"));
        sortGrid = new QGridLayout(fraSort);
        sortGrid->setContentsMargins(11, 7, 5, 3);
        sortGrid->setHorizontalSpacing(13);
        optSortName = make<QRadioButton>(fraSort, "optSortName", QStringLiteral("نام"));
        optSortCode = make<QRadioButton>(fraSort, "optSortCode", QStringLiteral("کد"));
        chkDesc = make<QCheckBox>(fraSort, "chkDesc", QStringLiteral("نزولي"));
        sortGrid->addWidget(optSortName, 0, 1);
        sortGrid->addWidget(optSortCode, 0, 0);
        sortGrid->addWidget(chkDesc, 1, 0, 1, 2);
        sortGrid->setRowStretch(2, 1);

        fraKind = make<QGroupBox>(&window, "fraKind");
        fraKind->setTitle(QStringLiteral("نوع"));
        kindRow = new QHBoxLayout(fraKind);
        optAll = make<QRadioButton>(fraKind, "optAll", QStringLiteral("همه"));
        txtNote = make<QLineEdit>(fraKind, "txtNote");
        kindRow->addWidget(optAll);
        kindRow->addStretch(1);
        kindRow->addWidget(txtNote, 2);

        fraDates = make<QGroupBox>(&window, "fraDates");
        fraDates->setTitle(QStringLiteral("تاريخ"));
        auto* dates = new QVBoxLayout(fraDates);
        txtFrom = make<QLineEdit>(fraDates, "txtFrom");
        dates->addWidget(txtFrom);

        layout->addWidget(fraSort);
        layout->addWidget(fraKind);
        layout->addWidget(fraDates);
        optSortName->setChecked(true);
    }

    // Rollback here clears the shared manager's picture box references before the window and its
    // frames are destroyed, so the next test starts with PictureBox answering null.
    ~ManiFestTest() override { TheManiFest().RollbackTuning(&window); }

    // Where each control sits in the window, and whether it shows.
    std::map<QString, QRect> placements() const
    {
        std::map<QString, QRect> result;
        for (QWidget* control : {static_cast<QWidget*>(fraSort), static_cast<QWidget*>(fraKind),
                                 static_cast<QWidget*>(fraDates), static_cast<QWidget*>(optSortName),
                                 static_cast<QWidget*>(optSortCode), static_cast<QWidget*>(chkDesc),
                                 static_cast<QWidget*>(optAll), static_cast<QWidget*>(txtNote),
                                 static_cast<QWidget*>(txtFrom)}) {
            result[control->objectName()] =
                control->isVisible() ? QRect(control->mapTo(&window, QPoint(0, 0)), control->size()) : QRect();
        }
        return result;
    }

    QWidget window;
    QGroupBox* fraSort;
    QGridLayout* sortGrid;
    QRadioButton* optSortName;
    QRadioButton* optSortCode;
    QCheckBox* chkDesc;
    QGroupBox* fraKind;
    QHBoxLayout* kindRow;
    QRadioButton* optAll;
    QLineEdit* txtNote;
    QGroupBox* fraDates;
    QLineEdit* txtFrom;
};

// Only fraSort and fraKind hold option buttons, so two picture boxes and two labels are made,
// numbered in frame order; fraDates gets none.
TEST_F(ManiFestTest, FramesWithOptionButtonsGetOnePictureBoxAndLabelEach)
{
    TheManiFest().ChangeCtlContainer(&window, true);

    EXPECT_EQ(tuningNames(window), QStringList({QStringLiteral("FrameTuning_lbl1"), QStringLiteral("FrameTuning_lbl2"),
                                                QStringLiteral("FrameTuning_pic1"), QStringLiteral("FrameTuning_pic2")}));
    auto* pic1 = window.findChild<QFrame*>(QStringLiteral("FrameTuning_pic1"));
    auto* pic2 = window.findChild<QFrame*>(QStringLiteral("FrameTuning_pic2"));
    auto* lbl1 = window.findChild<QLabel*>(QStringLiteral("FrameTuning_lbl1"));
    auto* lbl2 = window.findChild<QLabel*>(QStringLiteral("FrameTuning_lbl2"));
    ASSERT_TRUE(pic1 && pic2 && lbl1 && lbl2);
    EXPECT_EQ(pic1->parentWidget(), fraSort);
    EXPECT_EQ(pic2->parentWidget(), fraKind);
    EXPECT_EQ(lbl1->parentWidget(), pic1);
    EXPECT_EQ(lbl1->text(), QStringLiteral("ترتيب"));
    EXPECT_EQ(lbl2->text(), QStringLiteral("نوع"));
    EXPECT_TRUE(lbl1->font().underline());
    EXPECT_TRUE(lbl1->isHidden()) << "the group box shows its caption already";
    EXPECT_EQ(pic1->property("BorderStyle").toInt(), 1);
    EXPECT_EQ(TheManiFest().PictureBox(1), pic1);
    EXPECT_EQ(TheManiFest().PictureBox(2), pic2);
    // With two frames tuned, index 3 has no picture box.
    EXPECT_EQ(TheManiFest().PictureBox(3), nullptr);

    // Everything that sat on a tuned frame sits on its picture box, in the same cells.
    for (QWidget* control : {static_cast<QWidget*>(optSortName), static_cast<QWidget*>(optSortCode),
                             static_cast<QWidget*>(chkDesc)})
        EXPECT_EQ(control->parentWidget(), pic1) << control->objectName().toStdString();
    EXPECT_EQ(optAll->parentWidget(), pic2);
    EXPECT_EQ(txtNote->parentWidget(), pic2);
    EXPECT_EQ(txtFrom->parentWidget(), fraDates);
    EXPECT_EQ(sortGrid->itemAtPosition(0, 1)->widget(), optSortName);
    // The frame's own layout now holds only the picture box; the old grid, with its cells, went
    // onto the picture box.
    EXPECT_EQ(fraSort->layout()->count(), 1);
    EXPECT_EQ(fraSort->layout()->itemAt(0)->widget(), pic1);

    // The option buttons of a frame still exclude one another.
    optSortCode->click();
    EXPECT_TRUE(optSortCode->isChecked());
    EXPECT_FALSE(optSortName->isChecked());
}

// Tunes with false as the second argument, then rolls back. The checks require the very same
// layout objects back on the frames, not copies.
TEST_F(ManiFestTest, RollbackPutsEveryControlBackInItsPlace)
{
    TheManiFest().ChangeCtlContainer(&window, false);
    TheManiFest().RollbackTuning(&window);

    EXPECT_EQ(tuningNames(window), QStringList());
    EXPECT_EQ(TheManiFest().PictureBox(1), nullptr);
    EXPECT_EQ(TheManiFest().PictureBox(2), nullptr);
    ASSERT_EQ(fraSort->layout(), sortGrid);
    ASSERT_EQ(fraKind->layout(), kindRow);
    EXPECT_EQ(optSortName->parentWidget(), fraSort);
    EXPECT_EQ(optAll->parentWidget(), fraKind);
    EXPECT_EQ(txtNote->parentWidget(), fraKind);

    EXPECT_EQ(sortGrid->itemAtPosition(0, 1)->widget(), optSortName);
    EXPECT_EQ(sortGrid->itemAtPosition(0, 0)->widget(), optSortCode);
    EXPECT_EQ(sortGrid->itemAtPosition(1, 0)->widget(), chkDesc);
    // chkDesc spans two columns, so both cells of row 1 must answer it again.
    EXPECT_EQ(sortGrid->itemAtPosition(1, 1)->widget(), chkDesc);
    EXPECT_EQ(sortGrid->rowStretch(2), 1);
    EXPECT_EQ(sortGrid->horizontalSpacing(), 13);
    EXPECT_EQ(sortGrid->contentsMargins(), QMargins(11, 7, 5, 3));

    ASSERT_EQ(kindRow->count(), 3);
    EXPECT_EQ(kindRow->itemAt(0)->widget(), optAll);
    // The stretch added between optAll and txtNote must come back as a spacer item at the same
    // index with its factor.
    EXPECT_NE(kindRow->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(kindRow->itemAt(2)->widget(), txtNote);
    EXPECT_EQ(kindRow->stretch(1), 1);
    EXPECT_EQ(kindRow->stretch(2), 2);
}

// A second tuning yields four names, not eight, and the picture box still sits directly on the
// frame, so no second layer wraps the first.
TEST_F(ManiFestTest, TuningTwiceLeavesOneLayer)
{
    TheManiFest().ChangeCtlContainer(&window, true);
    TheManiFest().ChangeCtlContainer(&window, true);

    EXPECT_EQ(tuningNames(window).size(), 4);
    auto* pic1 = window.findChild<QFrame*>(QStringLiteral("FrameTuning_pic1"));
    ASSERT_NE(pic1, nullptr);
    EXPECT_EQ(pic1->parentWidget(), fraSort);
    EXPECT_EQ(optSortName->parentWidget(), pic1);
    EXPECT_EQ(TheManiFest().PictureBox(1), pic1);
}

// Qt hides a widget when it changes parent, so tuning and rollback must show again what was
// visible. optHidden checks that an explicitly hidden control stays hidden. The fixed 420x360 size
// keeps both grabs comparable pixel for pixel.
TEST_F(ManiFestTest, WhatTheUserSeesDoesNotChange)
{
    auto* optHidden = make<QRadioButton>(fraKind, "optHidden", QStringLiteral("پنهان"));
    kindRow->addWidget(optHidden);
    optHidden->hide();
    window.resize(420, 360);
    window.show();
    settle();
    const auto before = placements();
    const QImage picture = window.grab().toImage();

    TheManiFest().ChangeCtlContainer(&window, true);
    settle();
    EXPECT_EQ(placements(), before);
    EXPECT_TRUE(optHidden->isHidden());
    EXPECT_EQ(window.grab().toImage(), picture) << "no border, background or second caption";

    TheManiFest().RollbackTuning(&window);
    settle();
    EXPECT_EQ(placements(), before);
    EXPECT_TRUE(optHidden->isHidden());
    EXPECT_EQ(window.grab().toImage(), picture);
}

// The window is made active because hasFocus is true only in the active window. The focus must
// survive both moves of the control's parent.
TEST_F(ManiFestTest, TheFocusedControlKeepsTheFocus)
{
    window.show();
    QApplication::setActiveWindow(&window);
    optSortCode->setFocus();
    ASSERT_TRUE(optSortCode->hasFocus());

    TheManiFest().ChangeCtlContainer(&window, true);
    EXPECT_TRUE(optSortCode->hasFocus());
    TheManiFest().RollbackTuning(&window);
    EXPECT_TRUE(optSortCode->hasFocus());
}

// With two frames named fraSort, still only four tuning names appear, and the one without option
// buttons gets no QFrame child at all.
TEST_F(ManiFestTest, AFrameOfTheSameNameIsNotTouched)
{
    // Frames of a control array may share a name; only the one with option buttons
    // is tuned, and its namesake keeps its controls.
    fraDates->setObjectName(QStringLiteral("fraSort"));
    TheManiFest().ChangeCtlContainer(&window, true);

    EXPECT_EQ(tuningNames(window).size(), 4);
    EXPECT_EQ(txtFrom->parentWidget(), fraDates);
    EXPECT_EQ(fraDates->findChild<QFrame*>(), nullptr);
}

// Each case rolls back before the next, so numbering restarts and the label is always
// FrameTuning_lbl1. A titled bordered frame copies its title; a flat frame or an empty title gives
// an empty label.
TEST(ManiFest, CaptionLabelIsEmptyForAFrameWithoutBorder)
{
    struct Case {
        QString title;
        bool flat;
        QString label;
    };
    const Case cases[] = {
        {QStringLiteral("گزينه ها"), false, QStringLiteral("گزينه ها")},
        {QStringLiteral("گزينه ها"), true, QString()},
        {QString(), false, QString()},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* frame = make<QGroupBox>(&window, "fraChoice");
        frame->setTitle(c.title);
        frame->setFlat(c.flat);
        make<QRadioButton>(frame, "optOne", QStringLiteral("يک"));
        TheManiFest().ChangeCtlContainer(&window, false);
        auto* label = window.findChild<QLabel*>(QStringLiteral("FrameTuning_lbl1"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.label) << c.title.toStdString() << " flat " << c.flat;
        TheManiFest().RollbackTuning(&window);
    }
}

// Without a layout the picture box covers the frame from (0,0), so a button at (120,25) in the
// frame keeps (120,25) when mapped back to the frame. The resize to 260x140 checks that the box
// follows the frame's size afterwards.
TEST(ManiFest, FrameWithoutLayoutKeepsPositionsAndBoxFollowsTheFrame)
{
    QWidget window;
    auto* frame = make<QGroupBox>(&window, "fraKind");
    frame->setTitle(QStringLiteral("نوع"));
    frame->setGeometry(10, 10, 200, 100);
    auto* first = make<QRadioButton>(frame, "optFirst", QStringLiteral("اول"));
    first->setGeometry(120, 25, 70, 20);
    auto* second = make<QRadioButton>(frame, "optSecond", QStringLiteral("دوم"));
    second->setGeometry(120, 55, 70, 20);
    window.show();

    TheManiFest().ChangeCtlContainer(&window, true);
    auto* pic = window.findChild<QFrame*>(QStringLiteral("FrameTuning_pic1"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(first->parentWidget(), pic);
    EXPECT_EQ(first->mapTo(frame, QPoint(0, 0)), QPoint(120, 25));
    EXPECT_EQ(second->mapTo(frame, QPoint(0, 0)), QPoint(120, 55));
    EXPECT_TRUE(first->isVisible());

    frame->resize(260, 140);
    EXPECT_EQ(pic->size(), QSize(260, 140));

    TheManiFest().RollbackTuning(&window);
    EXPECT_EQ(first->parentWidget(), frame);
    EXPECT_EQ(first->pos(), QPoint(120, 25));
    EXPECT_EQ(second->pos(), QPoint(120, 55));
    EXPECT_TRUE(second->isVisible());
}

// The outer frame is tuned first: pic1 goes on it and takes optOuter and the inner frame. Then the
// inner frame gets pic2 for optInner. Rollback must restore both layouts and the order optOuter at
// index 0, inner at index 1.
TEST(ManiFest, NestedFramesAreTunedAndRolledBackInTurn)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outer = make<QGroupBox>(&window, "fraOuter");
    layout->addWidget(outer);
    auto* outerLayout = new QVBoxLayout(outer);
    auto* optOuter = make<QRadioButton>(outer, "optOuter", QStringLiteral("بيرون"));
    auto* inner = make<QGroupBox>(outer, "fraInner");
    outerLayout->addWidget(optOuter);
    outerLayout->addWidget(inner);
    auto* innerLayout = new QVBoxLayout(inner);
    auto* optInner = make<QRadioButton>(inner, "optInner", QStringLiteral("درون"));
    innerLayout->addWidget(optInner);

    TheManiFest().ChangeCtlContainer(&window, true);
    EXPECT_EQ(inner->parentWidget()->objectName(), QStringLiteral("FrameTuning_pic1"));
    EXPECT_EQ(optInner->parentWidget()->objectName(), QStringLiteral("FrameTuning_pic2"));

    TheManiFest().RollbackTuning(&window);
    EXPECT_EQ(tuningNames(window), QStringList());
    EXPECT_EQ(outer->layout(), outerLayout);
    EXPECT_EQ(inner->layout(), innerLayout);
    EXPECT_EQ(outerLayout->indexOf(optOuter), 0);
    EXPECT_EQ(outerLayout->indexOf(inner), 1);
    EXPECT_EQ(optInner->parentWidget(), inner);
}

// Each call has a null, foreign or impossible argument: a window that does not contain the frame,
// index 0, a target that is one of the frame's own controls. None may change anything, and the
// form functions must accept null.
TEST(ManiFest, MissingOrForeignArgumentsDoNothing)
{
    QWidget window;
    auto* frame = make<QGroupBox>(&window, "fraKind");
    auto* option = make<QRadioButton>(frame, "optOne");
    QWidget other;

    grids::ClsManiFest& manifest = TheManiFest();
    manifest.ChangeCtlContainer(nullptr, true);
    manifest.RollbackTuning(nullptr);
    manifest.FrameTuning(nullptr, frame, 1, true);
    manifest.FrameTuning(&window, nullptr, 1, true);
    manifest.FrameTuning(&other, frame, 1, true);
    manifest.FrameTuning(&window, frame, 0, true);
    manifest.ChangeContainer(nullptr, frame, &window);
    manifest.ChangeContainer(&window, nullptr, &window);
    manifest.ChangeContainer(&window, frame, nullptr);
    manifest.ChangeContainer(&window, frame, &other);
    manifest.ChangeContainer(&window, frame, option);  // into one of its own controls
    // Into a control inside a panel its layout manages: the layout cannot go along.
    auto* fraPanel = make<QGroupBox>(&window, "fraPanel");
    auto* panelLayout = new QVBoxLayout(fraPanel);
    auto* panel = make<QWidget>(fraPanel, "picPanel");
    auto* inner = make<QWidget>(panel, "picInner");
    panelLayout->addWidget(panel);
    // picInner lies inside picPanel, which fraPanel's layout manages, so moving the frame's
    // controls into it is refused and the layout stays on fraPanel.
    manifest.ChangeContainer(&window, fraPanel, inner);
    EXPECT_EQ(fraPanel->layout(), panelLayout);
    EXPECT_EQ(panel->parentWidget(), fraPanel);
    EXPECT_EQ(tuningNames(window), QStringList());
    EXPECT_EQ(option->parentWidget(), frame);
    EXPECT_EQ(manifest.PictureBox(0), nullptr);

    grids::SetupForm(nullptr);
    grids::CenterForm(nullptr);
    grids::ApplyFormFonts(nullptr, QStringLiteral("Tahoma"), QStringLiteral("Tahoma"));
}

// Twenty-two frames each get a picture box and a label, hence 44 names. Indices 1 to 20 keep their
// own box, while 21 and above share one reference, left holding pic22, the last one tuned, so 99
// answers the same box.
TEST(ManiFest, IndicesAboveTwentyShareOneReference)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (int i = 1; i <= 22; ++i) {
        auto* frame = new QGroupBox(&window);
        frame->setObjectName(QStringLiteral("fra%1").arg(i));
        make<QRadioButton>(frame, "opt");
        layout->addWidget(frame);
    }
    TheManiFest().ChangeCtlContainer(&window, false);

    EXPECT_EQ(tuningNames(window).size(), 44);
    EXPECT_EQ(TheManiFest().PictureBox(20), window.findChild<QFrame*>(QStringLiteral("FrameTuning_pic20")));
    EXPECT_EQ(TheManiFest().PictureBox(21), window.findChild<QFrame*>(QStringLiteral("FrameTuning_pic22")));
    EXPECT_EQ(TheManiFest().PictureBox(99), TheManiFest().PictureBox(21));
    TheManiFest().RollbackTuning(&window);
    EXPECT_EQ(TheManiFest().PictureBox(20), nullptr);
}

// ----- CenterForm ----------------------------------------------------------------

class CenterFormTest : public ::testing::Test {
protected:
    // The client area and icon are global settings; the areas in these tests are locals. Clearing
    // them stops a later test from centring on a destroyed widget.
    ~CenterFormTest() override
    {
        grids::SetMainWindowClientArea(nullptr);
        grids::SetMainWindowIcon(QIcon());
    }
};

// expected is the top-left point, in the area's coordinates, for an 800x600 client area.
struct CentreCase {
    QSize window;
    QPoint expected;
};
// Each point is half the difference in size, e.g. (800-400)/2=200 and (600-300)/2=150; (800-401)/2
// gives 199; (800-1000)/2 gives -100.
const CentreCase kCentreCases[] = {
    {{400, 300}, {200, 150}},   // smaller than the area
    {{401, 301}, {199, 149}},   // odd difference: rounded toward zero
    {{800, 600}, {0, 0}},       // exact fit
    {{1000, 700}, {-100, -50}}, // larger: off the top left edge
};

// No frame and no scroll bars leave the viewport exactly 800x600, so the sub-window positions
// match the table. Each sub-window is deleted so the next case starts in an empty area.
TEST_F(CenterFormTest, MdiChildCentresInTheClientArea)
{
    QMdiArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(800, 600);
    area.show();
    grids::SetMainWindowClientArea(&area);

    for (const CentreCase& c : kCentreCases) {
        auto* form = new QWidget;
        QMdiSubWindow* sub = area.addSubWindow(form);
        sub->show();
        sub->resize(c.window);
        grids::CenterForm(form);
        EXPECT_EQ(sub->pos(), c.expected) << c.window.width() << "x" << c.window.height();
        delete sub;
    }
}

// A top-level dialog is placed at the area's position plus the table's offset, e.g.
// (100,50)+(200,150) for 400x300.
TEST_F(CenterFormTest, DialogCentresOverTheClientAreaAndFollowsItsSize)
{
    QWidget area;
    area.move(100, 50);
    area.resize(800, 600);
    grids::SetMainWindowClientArea(&area);

    for (const CentreCase& c : kCentreCases) {
        QWidget dialog;
        dialog.resize(c.window);
        grids::CenterForm(&dialog);
        EXPECT_EQ(dialog.pos(), QPoint(100, 50) + c.expected) << c.window.width() << "x" << c.window.height();
    }

    // The main window was resized: the next window centres in the new area.
    area.resize(1000, 800);
    QWidget dialog;
    dialog.resize(400, 300);
    grids::CenterForm(&dialog);
    EXPECT_EQ(dialog.pos(), QPoint(100 + 300, 50 + 250));
}

// The 300x200 form lands at the area's screen origin plus ((800-300)/2, (600-200)/2) = (250,200).
// The icon must be the same one given, by cache key. The bold text box comes out as Tahoma 8, not
// bold.
TEST_F(CenterFormTest, SetupFormCentresDressesAndGivesTheMainWindowsIcon)
{
    QWidget area;
    area.resize(800, 600);
    grids::SetMainWindowClientArea(&area);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    const QIcon icon(pixmap);
    grids::SetMainWindowIcon(icon);

    QWidget form;
    form.resize(300, 200);
    auto* text = make<QLineEdit>(&form, "txtName");
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    grids::SetupForm(&form);

    EXPECT_EQ(form.pos(), area.mapToGlobal(QPoint(0, 0)) + QPoint(250, 200));
    EXPECT_EQ(form.windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(text->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(text->font().pointSize(), 8);
    EXPECT_FALSE(text->font().bold());
}

// ----- ApplyFormFonts ------------------------------------------------------------

TEST(ApplyFormFonts, EachKindOfControlGetsItsFont)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* txtName = make<QLineEdit>(&form, "txtName");
    auto* fraMore = make<QGroupBox>(&form, "fraMore");
    auto* txtMemo = make<QPlainTextEdit>(fraMore, "txtMemo");
    auto* tabMain = make<QTabWidget>(&form, "tabMain");
    auto* page = new QWidget;
    auto* lblInside = make<QLabel>(page, "lblInside");
    tabMain->addTab(page, QStringLiteral("عمومي"));
    auto* cmdOk = make<QPushButton>(&form, "cmdOk", QStringLiteral("تاييد"));
    auto* grdList = make<platform::grid::FlexGrid>(&form, "grdList");
    auto* grdOld = make<legacy::FlexGrid>(&form, "grdOld");
    auto* cboKind = make<datalib::DataCombo>(&form, "cboKind");
    auto* spnCount = make<QSpinBox>(&form, "spnCount");
    for (QWidget* w : std::initializer_list<QWidget*>{txtName, fraMore, tabMain, cmdOk, grdList, grdOld, cboKind, spnCount})
        layout->addWidget(w);
    // These controls start at 12 points and bold, so an expected 8 points and not bold proves
    // ApplyFormFonts replaced their fonts. cmdOk keeps 12 and bold because push buttons are not
    // dressed.
    for (QWidget* w : std::initializer_list<QWidget*>{txtName, txtMemo, cmdOk, grdList, cboKind}) {
        QFont font = w->font();
        font.setBold(true);
        font.setPointSize(12);
        w->setFont(font);
    }

    // The first family goes to tab bars, grids and combos; the second family goes to text boxes.
    grids::ApplyFormFonts(&form, QStringLiteral("Tahoma"), QStringLiteral("Zar"));

    struct Expected {
        QWidget* control;
        const char* family;
        int points;
        bool bold;
    };
    const Expected expected[] = {
        {txtName, "Zar", 8, false},
        {txtMemo, "Zar", 8, false},  // inside a frame
        {tabMain->tabBar(), "Tahoma", 8, false},
        {lblInside, "Tahoma", 9, false},  // a tab page keeps the window's font
        {cmdOk, "Tahoma", 12, true},      // not one of the dressed kinds
        {grdList, "Tahoma", 8, false},
        {grdOld, "Tahoma", 8, false},
        {cboKind, "Tahoma", 8, false},
        {cboKind->lineEdit(), "Tahoma", 8, false},   // part of the combo, not a text box
        {spnCount->findChild<QLineEdit*>(), "Tahoma", 9, false},
    };
    for (const Expected& e : expected) {
        ASSERT_NE(e.control, nullptr);
        const QFont font = e.control->font();
        EXPECT_EQ(font.family(), QString::fromLatin1(e.family)) << e.control->objectName().toStdString();
        EXPECT_EQ(font.pointSize(), e.points) << e.control->objectName().toStdString();
        EXPECT_EQ(font.bold(), e.bold) << e.control->objectName().toStdString();
    }

    // The dressed grid gets a white back colour and a light blue alternate one. The legacy grid,
    // having no such properties, must get no dynamic ones.
    EXPECT_EQ(grdList->backColor(), QColor(255, 255, 255));
    EXPECT_EQ(grdList->backColorAlternate(), QColor(230, 238, 251));
    EXPECT_TRUE(grdOld->dynamicPropertyNames().isEmpty()) << "no colour property was made up";
}

// Each class maps to one name: text boxes of all three kinds to TEXTBOX, DataCombo apart from
// QComboBox. A kind with no name of its own answers its class name in capitals, as QCOMBOBOX and
// QPUSHBUTTON show.
TEST(ApplyFormFonts, ControlTypeNames)
{
    QWidget form;
    const std::pair<QWidget*, const char*> cases[] = {
        {new QLineEdit(&form), "TEXTBOX"},
        {new QTextEdit(&form), "TEXTBOX"},
        {new QPlainTextEdit(&form), "TEXTBOX"},
        {new datalib::DataCombo(&form), "DATACOMBO"},
        {new QComboBox(&form), "QCOMBOBOX"},
        {new QTabWidget(&form), "SSTAB"},
        {new platform::grid::FlexGrid(&form), "VSFLEXGRID"},
        {new QGroupBox(&form), "FRAME"},
        {new QRadioButton(&form), "OPTIONBUTTON"},
        {new QPushButton(&form), "QPUSHBUTTON"},
    };
    for (const auto& [control, name] : cases)
        EXPECT_EQ(grids::ControlTypeName(control), QString::fromLatin1(name)) << name;
    EXPECT_EQ(grids::ControlTypeName(nullptr), QString());
}

}  // namespace

#include "FormSetupTest.moc"
