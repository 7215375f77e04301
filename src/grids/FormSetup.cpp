#include "grids/FormSetup.h"

#include "datalib/DataCombo.h"
#include "datalib/SarCommand.h"
#include "platform/grid/GridCodes.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace grids {

namespace {

// ----- what the main window registered -------------------------------------------

// Lives under the application object, so the icon's pixmaps go before the
// application does.
class MainWindowRegistry : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> area;
    QIcon icon;
};

MainWindowRegistry& registry()
{
    static QPointer<MainWindowRegistry> instance;
    if (!instance)
        instance = new MainWindowRegistry(QCoreApplication::instance());
    return *instance;
}

// ----- fonts and colours ---------------------------------------------------------

const QString kTahoma = QStringLiteral("Tahoma");

void setFamily(QWidget* control, const QString& family)
{
    if (family.isEmpty())
        return;
    QFont font = control->font();
    font.setFamily(family);
    control->setFont(font);
}

// Family (when given), point size 8, not bold.
void setControlFont(QWidget* control, const QString& family)
{
    QFont font = control->font();
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSize(8);
    font.setBold(false);
    control->setFont(font);
}


// Writes a declared property only; a control without it is left alone rather than
// given a dynamic property nobody reads.
void setDeclaredProperty(QObject* control, const char* name, const QVariant& value)
{
    const QMetaObject* meta = control->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return;
    QMetaProperty property = meta->property(index);
    if (property.isWritable())
        property.write(control, value);
}

// ----- the walk over a window's controls -----------------------------------------

bool isContainer(const QWidget* widget)
{
    const QMetaObject* meta = widget->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
           qobject_cast<const QStackedWidget*>(widget) || qobject_cast<const QScrollArea*>(widget) ||
           qobject_cast<const QSplitter*>(widget);
}

QList<QWidget*> containedWidgets(const QWidget* container)
{
    QList<QWidget*> result;
    if (auto* tabs = qobject_cast<const QTabWidget*>(container)) {
        for (int i = 0; i < tabs->count(); ++i)
            result << tabs->widget(i);
    } else if (auto* scroll = qobject_cast<const QScrollArea*>(container)) {
        if (scroll->widget())
            result << scroll->widget();
    } else if (auto* splitter = qobject_cast<const QSplitter*>(container)) {
        for (int i = 0; i < splitter->count(); ++i)
            result << splitter->widget(i);
    } else {
        const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* child : children) {
            if (!child->isWindow())
                result << child;
        }
    }
    return result;
}

void collectControls(const QWidget* container, QList<QWidget*>& controls)
{
    for (QWidget* child : containedWidgets(container)) {
        controls << child;
        if (isContainer(child))
            collectControls(child, controls);
    }
}

// ----- containers ----------------------------------------------------------------

const QString kPicturePrefix = QStringLiteral("FrameTuning_pic");
const QString kLabelPrefix = QStringLiteral("FrameTuning_lbl");
// The margin-free layout a tuned frame holds its picture box in.
const QString kHolderName = QStringLiteral("FrameTuning_layout");
// Set on a moved layout whose margins had to be written out to stay as they were.
const char* const kPinnedMargins = "FrameTuning_pinnedMargins";

bool isHolder(const QLayout* layout)
{
    return layout && layout->objectName() == kHolderName;
}

// Whether the layout, or one nested in it, manages the widget.
bool manages(const QLayout* layout, const QWidget* widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && manages(item->layout(), widget)))
            return true;
    }
    return false;
}

bool within(const QWidget* form, const QWidget* widget)
{
    return form == widget || form->isAncestorOf(widget);
}

// Hands a layout with the controls it manages to another widget. Qt takes the layout
// off its old widget. Margins that came from the style are written out when the new
// widget's style would give other ones, and given back to the style on the way home.
void moveLayout(QLayout* layout, QWidget* to)
{
    const QMargins margins = layout->contentsMargins();
    to->setLayout(layout);
    if (layout->property(kPinnedMargins).toBool()) {
        layout->unsetContentsMargins();
        layout->setProperty(kPinnedMargins, QVariant());
    }
    if (layout->contentsMargins() != margins) {
        layout->setContentsMargins(margins);
        layout->setProperty(kPinnedMargins, true);
    }
}

// Keeps a picture box over the whole of a frame without a layout. The width is what
// must follow; the height follows too, so that nothing below the box's first bottom
// edge is cut off when the frame grows.
class FollowContainer : public QObject {
public:
    FollowContainer(QWidget* box, QWidget* container) : QObject(box), box_(box), container_(container)
    {
        container->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == container_ && event->type() == QEvent::Resize && box_ && container_) {
            const QLayout* layout = container_->layout();
            if (!layout || layout->indexOf(box_) < 0)
                box_->setGeometry(0, 0, container_->width(), container_->height());
        }
        return false;
    }

private:
    QPointer<QWidget> box_;
    QPointer<QWidget> container_;
};

QString frameCaption(const QWidget* frame)
{
    auto* group = qobject_cast<const QGroupBox*>(frame);
    if (!group || group->isFlat() || group->title().isEmpty())
        return QString();
    return group->title();
}

}  // namespace

// ----- main window registration --------------------------------------------------

void SetMainWindowClientArea(QWidget* area)
{
    registry().area = area;
}

void SetMainWindowIcon(const QIcon& icon)
{
    registry().icon = icon;
}

QWidget* MainWindowClientArea()
{
    return registry().area;
}

QIcon MainWindowIcon()
{
    return registry().icon;
}

// ----- SetupForm -----------------------------------------------------------------

void SetupForm(QWidget* form)
{
    if (!form)
        return;
    CenterForm(form);
    ApplyFormFonts(form, kTahoma, kTahoma);
    const QIcon icon = registry().icon;
    if (icon.isNull())
        return;
    form->setWindowIcon(icon);
    if (auto* subWindow = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        subWindow->setWindowIcon(icon);
}

void CenterForm(QWidget* form)
{
    if (!form)
        return;
    auto* subWindow = qobject_cast<QMdiSubWindow*>(form);
    if (!subWindow)
        subWindow = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    QWidget* target = subWindow ? subWindow : form;

    QWidget* area = subWindow && subWindow->mdiArea() ? subWindow->mdiArea() : registry().area.data();
    QSize client;
    QPoint origin;  // the client area's top left corner on the screen
    if (area) {
        QWidget* inner = area;
        QRect rect = area->contentsRect();
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(area)) {
            inner = scroll->viewport();
            rect = inner->rect();
        }
        client = rect.size();
        origin = inner->mapToGlobal(rect.topLeft());
    } else {
        QScreen* screen = target->screen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        client = available.size();
        origin = available.topLeft();
    }

    const QSize size = target->isWindow() ? target->frameGeometry().size() : target->size();
    const QPoint offset((client.width() - size.width()) / 2, (client.height() - size.height()) / 2);
    if (target->isWindow() || !target->parentWidget())
        target->move(origin + offset);
    else
        target->move(target->parentWidget()->mapFromGlobal(origin) + offset);
}

// ----- ApplyFormFonts ------------------------------------------------------------

QString ControlTypeName(const QWidget* control)
{
    if (!control)
        return QString();
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
        qobject_cast<const QPlainTextEdit*>(control))
        return QStringLiteral("TEXTBOX");
    if (qobject_cast<const datalib::DataCombo*>(control))
        return QStringLiteral("DATACOMBO");
    if (qobject_cast<const QTabWidget*>(control))
        return QStringLiteral("SSTAB");
    const QString typeName = datalib::TypeName(control);
    if (typeName == QLatin1String("FlexGrid"))
        return QStringLiteral("VSFLEXGRID");
    if (qobject_cast<const QGroupBox*>(control))
        return QStringLiteral("FRAME");
    if (qobject_cast<const QRadioButton*>(control))
        return QStringLiteral("OPTIONBUTTON");
    return typeName.toUpper();
}

QList<QWidget*> FormControls(const QWidget* form)
{
    QList<QWidget*> controls;
    if (form)
        collectControls(form, controls);
    return controls;
}

void ApplyFormFonts(QWidget* form, const QString& formFont, const QString& textBoxFont)
{
    if (!form)
        return;
    setFamily(form, kTahoma);
    setFamily(form, formFont);

    for (QWidget* control : FormControls(form)) {
        const QString type = ControlTypeName(control);
        if (type == QLatin1String("VSFLEXGRID")) {
            setControlFont(control, kTahoma);
            setDeclaredProperty(control, "backColor", platform::grid::ToQColor(16777215));
            setDeclaredProperty(control, "backColorAlternate", platform::grid::ToQColor(16510694));
        } else if (type == QLatin1String("TEXTBOX")) {
            setControlFont(control, textBoxFont);
        } else if (type == QLatin1String("DATACOMBO")) {
            setControlFont(control, kTahoma);
        } else if (type == QLatin1String("SSTAB")) {
            // The tab control's font is the font of its captions; in Qt the pages
            // would inherit a font set on the whole control.
            if (QTabBar* bar = static_cast<QTabWidget*>(control)->tabBar())
                setControlFont(bar, kTahoma);
        }
    }
}

// ----- ClsManiFest ---------------------------------------------------------------

ClsManiFest& TheManiFest()
{
    static ClsManiFest instance;
    return instance;
}

int ClsManiFest::slot(int Index)
{
    return Index < kPictureBoxes ? Index - 1 : kPictureBoxes - 1;
}

QFrame* ClsManiFest::PictureBox(int Index) const
{
    return Index < 1 ? nullptr : pictureBoxes_[slot(Index)].data();
}

void ClsManiFest::ChangeCtlContainer(QWidget* aForm, bool HaveBorderStyle)
{
    if (!aForm)
        return;
    RollbackTuning(aForm);

    const QList<QWidget*> controls = FormControls(aForm);
    QList<QWidget*> frames;
    for (QWidget* control : controls) {
        if (ControlTypeName(control) != QLatin1String("OPTIONBUTTON"))
            continue;
        QWidget* container = control->parentWidget();
        // Frames are told apart by identity: two frames may share a name.
        if (container && container != aForm && ControlTypeName(container) == QLatin1String("FRAME") &&
            !frames.contains(container))
            frames << container;
    }

    int index = 0;
    for (QWidget* control : controls) {
        if (frames.contains(control))
            FrameTuning(aForm, control, ++index, HaveBorderStyle);
    }
}

void ClsManiFest::FrameTuning(QWidget* aForm, QWidget* mFrame, int Index, bool HaveBorderStyle)
{
    if (!aForm || !mFrame || mFrame == aForm || Index < 1 || !aForm->isAncestorOf(mFrame))
        return;

    auto* picture = new QFrame(mFrame);
    picture->setObjectName(kPicturePrefix + QString::number(Index));
    pictureBoxes_[slot(Index)] = picture;
    auto* label = new QLabel(picture);
    label->setObjectName(kLabelPrefix + QString::number(Index));

    // The frame draws its own border and background; the box must add neither, so
    // the border style is only recorded and the frame's background shows through.
    picture->setFrameShape(QFrame::NoFrame);
    picture->setProperty("BorderStyle", HaveBorderStyle ? 1 : 0);
    picture->setAutoFillBackground(false);
    picture->setGeometry(0, 0, mFrame->width(), mFrame->height());
    picture->lower();

    label->setText(frameCaption(mFrame));
    label->setAutoFillBackground(false);
    QFont font = mFrame->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, mFrame->palette().color(mFrame->foregroundRole()));
    label->setPalette(palette);
    label->setLayoutDirection(mFrame->layoutDirection());
    label->adjustSize();
    // The group box already draws its caption; shown, the label would repeat it.
    label->hide();

    ChangeContainer(aForm, mFrame, picture);
    new FollowContainer(picture, mFrame);
    picture->show();
}

void ClsManiFest::RollbackTuning(QWidget* aForm)
{
    if (aForm) {
        QList<QPointer<QWidget>> tuned;
        const auto widgets = aForm->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            const QString name = widget->objectName();
            if (name.startsWith(kPicturePrefix) || name.startsWith(kLabelPrefix))
                tuned << widget;
        }
        for (const QPointer<QWidget>& widget : tuned) {
            if (!widget)
                continue;
            if (QWidget* container = widget->parentWidget())
                ChangeContainer(aForm, widget, container);
            delete widget.data();
        }
    }
    for (QPointer<QFrame>& reference : pictureBoxes_)
        reference.clear();
}

void ClsManiFest::ChangeContainer(QWidget* aForm, QWidget* oldContainer, QWidget* newContainer)
{
    if (!aForm || !oldContainer || !newContainer || oldContainer == newContainer)
        return;
    if (!within(aForm, oldContainer) || !within(aForm, newContainer))
        return;

    struct Moved {
        QPointer<QWidget> widget;
        bool explicitlyHidden;
    };
    QList<Moved> moved;
    // Reparenting takes the focus away from the control that has it; it gets it back.
    QPointer<QWidget> focused = oldContainer->window()->focusWidget();
    if (focused && !oldContainer->isAncestorOf(focused))
        focused = nullptr;
    const auto children = oldContainer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QLayout* layout = oldContainer->layout();
    for (QWidget* child : children) {
        // A control cannot go into itself or into one of its own children, and a
        // layout cannot take such a control along.
        if (child->isWindow() || child == newContainer || child->isAncestorOf(newContainer)) {
            if (layout && manages(layout, child))
                layout = nullptr;
            continue;
        }
        moved.append({child, child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)});
    }

    // A holder layout that keeps oldContainer inside newContainer makes way for the
    // layout coming back.
    if (QLayout* existing = newContainer->layout(); isHolder(existing) && existing->indexOf(oldContainer) >= 0)
        delete existing;

    if (isHolder(layout) || newContainer->layout())
        layout = nullptr;  // the controls go over without it and keep their positions
    QLayout::SizeConstraint constraint = QLayout::SetDefaultConstraint;
    if (layout) {
        constraint = layout->sizeConstraint();
        moveLayout(layout, newContainer);
    }
    for (const Moved& entry : moved) {
        if (entry.widget && entry.widget->parentWidget() != newContainer)
            entry.widget->setParent(newContainer);
    }
    // Reparenting hides a control; show again each one nobody hid on purpose.
    for (const Moved& entry : moved) {
        if (!entry.widget)
            continue;
        if (entry.explicitlyHidden)
            entry.widget->hide();
        else
            entry.widget->show();
    }
    if (focused && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);

    // A frame whose layout went to the box inside it holds that box, edge to edge.
    if (layout && newContainer->parentWidget() == oldContainer && !oldContainer->layout()) {
        auto* holder = new QVBoxLayout(oldContainer);
        holder->setObjectName(kHolderName);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->setSpacing(0);
        holder->setSizeConstraint(constraint);
        holder->addWidget(newContainer);
    }
}

}  // namespace grids
