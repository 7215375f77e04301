/*
 * Turns a QLineEdit into a Jalali date field by attaching a JalaliDateField as its child and
 * filtering its events. Text flows one way: key presses, focus loss and host edits reach read(), a
 * good reading goes through store() into value_ and back to the box in display form via
 * showText(), and a refused one goes to setError(), which shows ErrorFrame and swaps the tooltip.
 * The writing_ flag marks text the field writes itself, so onTextChanged() does not check it
 * again. The calendar popup is made on first use and feeds its chosen day into store().
 * JalaliDateEdit is a line edit that attaches a field, forwards its valueChanged and keeps the
 * text at the window's reading edge.
 */
#include "platform/ui/JalaliDateEdit.h"

#include "platform/jalali/JalaliText.h"
#include "platform/ui/JalaliCalendarPopup.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace platform::ui {
namespace {

// Used both for the 2-pixel outline and, at alpha 24, for the faint fill of the error frame.
const QColor kErrorColour(0xd3, 0x2f, 0x2f);

// Drawn over the line edit, so the host's own style and style sheet stay as they are.
class ErrorFrame : public QWidget {
public:
    explicit ErrorFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dateErrorFrame"));
        // Clicks pass through to the line edit underneath; the frame stays hidden until setError
        // shows it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = kErrorColour;
        tint.setAlpha(24);
        painter.setBrush(tint);
        painter.setPen(QPen(kErrorColour, 2.0));
        // Inset by one pixel so the 2-pixel pen is not clipped at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};

// Draws a 16x16 logical icon into a pixmap with twice the pixels and device pixel ratio 2: an
// outlined page, a filled top band, two short rings and a grid of day squares.
QIcon calendarIcon()
{
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x54, 0x6e, 0x7a);
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.5, 1.5);
    painter.fillRect(QRectF(1.5, 2.5, 13, 3), ink);
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 1), QPointF(5, 3.5));
    painter.drawLine(QPointF(11, 1), QPointF(11, 3.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // Two rows by three columns of 2x2 squares: x at 4, 7 and 10, y at 7.5 and 10.5.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRect(QRectF(4 + column * 3, 7.5 + row * 3, 2, 2));
    return QIcon(pixmap);
}

bool isSet(const jalali::Date& date)
{
    return date.year != 0;
}

QString badForm()
{
    return QStringLiteral("تاريخ نادرست است؛ نمونه: 1405/09/23");
}

}  // namespace

// Checks run in a fixed order and the first failure wins: empty, form, month, year range, then
// whether the day exists. So "1405/13/01" gets the month message, and "1460/01/01" the year
// message.
JalaliDateField::Reading JalaliDateField::read(const QString& text, bool allowEmpty)
{
    Reading reading;
    const QString trimmed = text.trimmed();
    // Whitespace-only text counts as empty.
    if (trimmed.isEmpty()) {
        if (allowEmpty) {
            reading.ok = true;
            reading.empty = true;
        } else {
            reading.error = QStringLiteral("تاريخ را وارد كنيد");
        }
        return reading;
    }

    // Any digits, "/" "." or the Arabic decimal separator between the parts: the one
    // reader of Jalali digit texts (which also expands a two-digit year).
    const std::optional<jalali::DigitDate> digits =
        jalali::readDigitDate(trimmed, jalali::DigitForm{.separators = true, .nativeDigits = true});
    if (!digits) {
        reading.error = badForm();
        return reading;
    }
    const int year = digits->year;
    const int month = digits->month;
    const int day = digits->day;

    if (month < 1 || month > 12) {
        reading.error = QStringLiteral("ماه بايد از 1 تا 12 باشد");
        return reading;
    }
    // The year checked here is already four digits, after the reader has expanded a two-digit one.
    if (year < kFirstFieldYear || year > kLastFieldYear) {
        reading.error = QStringLiteral("سال بايد از %1 تا %2 باشد").arg(kFirstFieldYear).arg(kLastFieldYear);
        return reading;
    }
    if (!jalali::isValid(year, month, day)) {
        reading.error =
            QStringLiteral("روز %1 در %2 %3 وجود ندارد").arg(day).arg(jalaliMonthName(month)).arg(year);
        return reading;
    }
    reading.ok = true;
    reading.date = jalali::Date{year, month, day};
    return reading;
}

// Zero-padded to a fixed width, e.g. Date{1405, 9, 3} gives "1405/09/03"; an unset date gives
// empty text.
QString JalaliDateField::displayText(const jalali::Date& date)
{
    if (!isSet(date))
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(date.year, 4, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

// Only year % 100 is kept, e.g. 1405 gives "05"; the field years 1350–1449 are what keep the two
// digits from meaning two different years.
QString JalaliDateField::digitText(const jalali::Date& date)
{
    if (!isSet(date))
        return QString();
    return QStringLiteral("%1%2%3")
        .arg(date.year % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

JalaliDateField* JalaliDateField::attach(QLineEdit* lineEdit)
{
    if (JalaliDateField* existing = of(lineEdit))
        return existing;
    return new JalaliDateField(lineEdit);
}

JalaliDateField* JalaliDateField::of(const QLineEdit* lineEdit)
{
    // Only direct children are searched, which is where the constructor's QObject parent puts the
    // field.
    return lineEdit ? lineEdit->findChild<JalaliDateField*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

JalaliDateField::JalaliDateField(QLineEdit* lineEdit)
    : QObject(lineEdit), lineEdit_(lineEdit), errorFrame_(new ErrorFrame(lineEdit))
{
    setObjectName(QStringLiteral("jalaliDateField"));
    // Room for the full "yyyy/mm/dd" even where the box was made for six digits.
    if (lineEdit_->maxLength() < 10)
        lineEdit_->setMaxLength(10);

    calendarAction_ = lineEdit_->addAction(calendarIcon(), QLineEdit::TrailingPosition);
    calendarAction_->setObjectName(QStringLiteral("calendarAction"));
    calendarAction_->setToolTip(QStringLiteral("تقويم (Alt+Down)"));
    // Finds the tool button the line edit made for the action and names it, so it can be found by
    // name.
    const auto buttons = lineEdit_->findChildren<QToolButton*>();
    for (QToolButton* button : buttons) {
        if (button->defaultAction() == calendarAction_)
            button->setObjectName(QStringLiteral("calendarButton"));
    }
    // Kept in step afterwards by the ReadOnlyChange and EnabledChange cases of eventFilter.
    calendarAction_->setEnabled(editable());
    connect(calendarAction_, &QAction::triggered, this, [this] { showPopup(); });

    connect(lineEdit_, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    connect(lineEdit_, &QLineEdit::textEdited, this, [this] { onTextEdited(); });
    lineEdit_->installEventFilter(this);

    // Whatever the box already holds is its first value.
    const Reading reading = read(lineEdit_->text(), true);
    if (reading.ok && !reading.empty) {
        value_ = reading.date;
        showText(displayText(value_), false);
    } else if (!reading.ok) {
        setError(reading.error);
    }
}

bool JalaliDateField::editable() const
{
    return lineEdit_->isEnabled() && !lineEdit_->isReadOnly();
}

// Readable text wins over the stored value. With value_ 1405/09/23 and "1405/10/01" typed but not
// committed, this gives "051001"; with "1405/13" it falls back to "050923".
QString JalaliDateField::Value() const
{
    const Reading reading = read(lineEdit_->text(), allowEmpty_);
    if (reading.ok)
        return reading.empty ? QString() : digitText(reading.date);
    return digitText(value_);
}

jalali::Date JalaliDateField::date() const
{
    const Reading reading = read(lineEdit_->text(), allowEmpty_);
    if (reading.ok)
        return reading.empty ? jalali::Date{} : reading.date;
    return value_;
}

// With empty refused, an empty string returns false and leaves the field as it was.
bool JalaliDateField::setValue(const QString& digits)
{
    const Reading reading = read(digits, allowEmpty_);
    if (!reading.ok)
        return false;
    clearError();
    store(reading.empty ? jalali::Date{} : reading.date, false);
    return true;
}

bool JalaliDateField::setDate(const jalali::Date& date)
{
    // A real calendar date outside 1350–1449 is refused too, since digitText could not carry it.
    if (!jalali::isValid(date.year, date.month, date.day) || !withinFieldYears(date))
        return false;
    clearError();
    store(date, false);
    return true;
}

void JalaliDateField::setAllowEmpty(bool allow)
{
    allowEmpty_ = allow;
}

bool JalaliDateField::commit()
{
    const Reading reading = read(lineEdit_->text(), allowEmpty_);
    // The refused text stays in the box so the user can correct it; value_ keeps the last good
    // date.
    if (!reading.ok) {
        setError(reading.error);
        emit inputRejected(reading.error);
        return false;
    }
    clearError();
    store(reading.empty ? jalali::Date{} : reading.date, false);
    return true;
}

void JalaliDateField::revert()
{
    clearError();
    showText(displayText(value_), false);
}

void JalaliDateField::stepDays(int days)
{
    step([days](const jalali::Date& date) { return addJalaliDays(date, days); });
}

void JalaliDateField::stepMonths(int months)
{
    step([months](const jalali::Date& date) { return addJalaliMonths(date, months); });
}

void JalaliDateField::step(const std::function<jalali::Date(const jalali::Date&)>& move)
{
    if (!editable())
        return;
    // Empty is read as allowed here even when the field refuses it, so stepping an empty box gives
    // today rather than an error.
    const Reading reading = read(lineEdit_->text(), true);
    if (!reading.ok) {
        // Stepping from a wrong text would hide the mistake.
        setError(reading.error);
        emit inputRejected(reading.error);
        return;
    }
    // An empty box jumps to today itself; the step is not added to today.
    const jalali::Date next = reading.empty ? jalaliToday() : move(reading.date);
    clearError();
    // keepCursor keeps the caret where the user had it while the digits change under it.
    store(clampToFieldYears(next), true);
}

void JalaliDateField::store(const jalali::Date& date, bool keepCursor)
{
    // Compared as digit texts, so rewriting "050923" as "1405/09/23" over the same value_ emits
    // nothing.
    const QString before = digitText(value_);
    value_ = date;
    showText(displayText(date), keepCursor);
    const QString after = digitText(value_);
    if (after != before)
        emit valueChanged(after);
}

void JalaliDateField::showText(const QString& text, bool keepCursor)
{
    // Skipping equal text avoids a textChanged that would carry no change.
    if (lineEdit_->text() == text)
        return;
    const int cursor = lineEdit_->cursorPosition();
    writing_ = true;
    lineEdit_->setText(text);
    writing_ = false;
    if (keepCursor)
        lineEdit_->setCursorPosition(std::min<int>(cursor, int(text.size())));
}

void JalaliDateField::setError(const QString& reason)
{
    // The host's tooltip is saved only on the first error, so a second error does not save the
    // first error as the host's tooltip.
    if (error_.isEmpty())
        hostToolTip_ = lineEdit_->toolTip();
    error_ = reason;
    lineEdit_->setToolTip(reason);
    errorFrame_->setGeometry(lineEdit_->rect());
    // Raised above the line edit's other children so the frame is drawn over the whole box.
    errorFrame_->raise();
    errorFrame_->show();
    if (lineEdit_->hasFocus())
        QToolTip::showText(lineEdit_->mapToGlobal(QPoint(0, lineEdit_->height())), reason, lineEdit_);
}

void JalaliDateField::clearError()
{
    if (error_.isEmpty())
        return;
    // Hides the tooltip only if it is the one this field showed.
    if (QToolTip::isVisible() && QToolTip::text() == error_)
        QToolTip::hideText();
    error_.clear();
    lineEdit_->setToolTip(hostToolTip_);
    errorFrame_->hide();
}

void JalaliDateField::onTextChanged()
{
    // A text put in by the host while the user is elsewhere counts at once; while
    // the field has the focus it counts when the user leaves, like typing.
    if (writing_ || lineEdit_->hasFocus())
        return;
    // Fires for host setText calls while the box has no focus, and for text the user typed only
    // once focus leaves.
    commit();
}

void JalaliDateField::onTextEdited()
{
    // Clears the red frame as soon as typing makes the text readable; the value itself changes
    // only on commit.
    if (hasError() && read(lineEdit_->text(), allowEmpty_).ok)
        clearError();
}

void JalaliDateField::showPopup()
{
    if (!editable())
        return;
    // Made once and kept; popup_ is a QPointer, so it reads null if the popup is deleted, and the
    // connection is made only at creation.
    if (!popup_) {
        popup_ = new JalaliCalendarPopup(lineEdit_);
        connect(popup_, &JalaliCalendarPopup::dateChosen, this, [this](const jalali::Date& chosen) {
            clearError();
            store(chosen, false);
            lineEdit_->setFocus(Qt::PopupFocusReason);
        });
    }
    const Reading reading = read(lineEdit_->text(), true);
    // Opens on the typed date when it can be read, otherwise on the last good value.
    popup_->setSelectedDate(reading.ok && !reading.empty ? reading.date : value_);
    popup_->popUp(lineEdit_);
}

void JalaliDateField::hidePopup()
{
    if (popup_)
        popup_->hide();
}

JalaliCalendarPopup* JalaliDateField::popup() const
{
    return popup_;
}

bool JalaliDateField::isPopupVisible() const
{
    return popup_ && popup_->isVisible();
}

bool JalaliDateField::isStepOrPopupKey(const QKeyEvent* event) const
{
    // The keypad flag is dropped so keypad arrows and keys count as their plain ones.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Down && modifiers == Qt::AltModifier) || (key == Qt::Key_F4 && modifiers == Qt::NoModifier))
        return true;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_Escape:
        // Escape is claimed only when there is something to bring back; otherwise it goes on, for
        // example to the window.
        return hasError() || lineEdit_->text() != displayText(value_);
    default:
        return false;
    }
}

// Returns true to eat the key; false lets the line edit handle it as usual.
bool JalaliDateField::handleKey(QKeyEvent* event)
{
    if (!editable())
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Down && modifiers == Qt::AltModifier) || (key == Qt::Key_F4 && modifiers == Qt::NoModifier)) {
        showPopup();
        return true;
    }
    if (modifiers == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Up:
            stepDays(1);
            return true;
        case Qt::Key_Down:
            stepDays(-1);
            return true;
        case Qt::Key_PageUp:
            stepMonths(1);
            return true;
        case Qt::Key_PageDown:
            stepMonths(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A refused date keeps Enter from reaching the window's default button.
            return !commit();
        case Qt::Key_Escape:
            if (isStepOrPopupKey(event)) {
                revert();
                return true;
            }
            return false;
        default:
            break;
        }
    }
    // Control, Alt and Meta combinations pass, so copy, paste and undo keep working.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    // Keys with no text or several characters, such as arrows or Home, pass to the line edit.
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    if (c == QLatin1Char('+')) {
        stepDays(1);
        return true;
    }
    if (c == QLatin1Char('-')) {
        stepDays(-1);
        return true;
    }
    // Latin digits pass as typed; any other Unicode digit is replaced by its Latin value, so a
    // Persian four inserts "4".
    if (c.isDigit()) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
        lineEdit_->insert(QString::number(c.digitValue()));
        return true;
    }
    if (c == QLatin1Char('/'))
        return false;
    // Each other separator the reader accepts becomes a slash in the box.
    if (c == QLatin1Char('.') || c == QChar(0x066B)) {
        lineEdit_->insert(QStringLiteral("/"));
        return true;
    }
    // Nothing else belongs in a date.
    return c.isPrint();
}

bool JalaliDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lineEdit_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Accepting ShortcutOverride keeps window shortcuts on these keys from taking them before
        // the field's key handling.
        if (editable() && isStepOrPopupKey(keyEvent)) {
            keyEvent->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // Opening the calendar (or a context menu) is not leaving the field.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            commit();
        break;
    case QEvent::Resize:
        // Keeps the error frame covering the whole box as it resizes.
        errorFrame_->setGeometry(lineEdit_->rect());
        break;
    case QEvent::ReadOnlyChange:
    case QEvent::EnabledChange:
        calendarAction_->setEnabled(editable());
        // A popup left open could otherwise still write a date into a box that has become
        // read-only or disabled.
        if (!editable())
            hidePopup();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

JalaliDateEdit::JalaliDateEdit(QWidget* parent) : QLineEdit(parent), field_(JalaliDateField::attach(this))
{
    connect(field_, &JalaliDateField::valueChanged, this, &JalaliDateEdit::valueChanged);
    alignToLayout();
}

void JalaliDateEdit::alignToLayout()
{
    // A line edit aligns by the direction of its text, and digits read left to right;
    // the date belongs at the window's reading edge.
    const Qt::Alignment edge = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute makes AlignRight mean the physical right edge, whatever the text's direction.
    setAlignment(edge | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void JalaliDateEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignToLayout();
}

QSize JalaliDateEdit::sizeHint() const
{
    // The line edit's own hint is seventeen x's wide; a date needs its ten characters.
    QSize hint = QLineEdit::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    // Takes out seventeen x widths and puts in the width of "0000/00/00" plus 8 pixels.
    hint.setWidth(hint.width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17 +
                  metrics.horizontalAdvance(QStringLiteral("0000/00/00")) + 8);
    return hint;
}

}  // namespace platform::ui
