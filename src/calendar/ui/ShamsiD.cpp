/*
 * Implements the three-box Jalali date control. Each ShamsiDBox filters keys and reports to its
 * ShamsiD: boxKeyAccepted moves the focus on after a box's second character, and boxLeft pads or
 * clears the box. When the focus goes outside the control, boxLeft also calls controlLeft.
 * controlLeft runs ISDataOK and then either builds DateString from year, month and day and emits
 * Changed after a change, or beeps and puts the focus back on the day box.
 */
#include "calendar/ui/ShamsiD.h"

#include "platform/jalali/JalaliCore.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace calendar {
namespace {

// sizeHint is given in twips. At this ratio 1110 × 345 twips are 74 × 23 pixels.
constexpr int kTwipsPerPixel = 15;

// The number a box holds, read the lenient way: spaces skipped, digits up to the
// first other character; 0 when there are none.
int boxValue(const QString& text)
{
    int value = 0;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        // Example: "1 2" reads 12, "3x" reads 3 and "  " reads 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool isNumber(const QString& text)
{
    // Spaces anywhere are dropped first, so " 5" is a number while "  " and "" are not.
    const QString digits = QString(text).remove(QLatin1Char(' '));
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Counts every character except the space, so "5 " counts 1.
int nonBlankCount(const QString& text)
{
    int count = 0;
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            ++count;
    }
    return count;
}

}  // namespace

// One of the three boxes: digits and spaces only, whole content selected on entry,
// and its owner told when a key is taken and when the focus leaves.
class ShamsiDBox : public QLineEdit {
public:
    ShamsiDBox(ShamsiD* owner, int index, QWidget* parent) : QLineEdit(parent), owner_(owner), index_(index) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Keys without exactly one character of text, keys with Ctrl, Alt or Meta, and control
        // characters up to 26 (Backspace, Tab, Return) go to QLineEdit unchanged. This keeps
        // editing keys and shortcuts working.
        if (text.size() != 1 || command || text.front().unicode() <= 26) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const QChar c = text.front();
        // Every other key with text is accepted here, so a letter, or any key on a read-only box,
        // is swallowed and not passed to the parent.
        event->accept();
        if (!(c.isDigit() || c == QLatin1Char(' ')) || isReadOnly())
            return;
        // Counted before the key is inserted. Starting from a selected "  ", the first digit finds
        // 0 characters and the focus stays; the second digit finds 1 and the focus moves on.
        const bool hadOneCharacter = nonBlankCount(this->text()) == 1;
        if (c.isDigit() && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            // A Persian or Arabic-Indic digit is the same digit.
            const int digit = c.digitValue();
            // The validator takes only 0–9 and space, so the key is resent with the Latin digit
            // and its key code.
            QKeyEvent latin(event->type(), Qt::Key_0 + digit, event->modifiers(), QString(QChar(u'0' + digit)),
                            event->isAutoRepeat());
            QLineEdit::keyPressEvent(&latin);
        } else {
            QLineEdit::keyPressEvent(event);
        }
        owner_->boxKeyAccepted(index_, hadOneCharacter);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // Selecting the whole text lets the next digit replace both characters instead of being
        // refused by the two-character limit.
        selectAll();
        if (event->reason() == Qt::MouseFocusReason) {
            // The click that brought the focus places the cursor after this; select once it is done.
            QTimer::singleShot(0, this, [this] {
                if (hasFocus() && !hasSelectedText())
                    selectAll();
            });
        }
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // The widget focused at this point is passed on. boxLeft compares it with this control to
        // tell a move between boxes from a real leave.
        owner_->boxLeft(index_, QApplication::focusWidget(), event->reason());
    }

private:
    ShamsiD* owner_;
    int index_;
};

// The widgets go into the frame in the order day, slash, month, slash, year. Under the
// right-to-left direction, the first one added is the rightmost.
ShamsiD::ShamsiD(QWidget* parent) : QWidget(parent)
{
    // Day on the right, year on the left, whatever the window around it.
    setLayoutDirection(Qt::RightToLeft);

    picture1_ = new QFrame(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    picture1_->setAutoFillBackground(true);
    QPalette white = picture1_->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    picture1_->setPalette(white);

    auto* layout = new QHBoxLayout(picture1_);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    // One validator, owned by the control, serves all three boxes. It allows at most two
    // characters, each a digit or a space.
    const auto* digitsOrSpaces = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,2}")), this);
    for (int index = 0; index < 3; ++index) {
        auto* box = new ShamsiDBox(this, index, picture1_);
        box->setObjectName(QStringLiteral("Text1_%1").arg(index));
        box->setFrame(false);
        box->setMaxLength(2);
        box->setAlignment(Qt::AlignCenter);
        box->setValidator(digitsOrSpaces);
        box->setMinimumSize(0, 0);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // Each box starts as two spaces, which is the blank value that isBlank treats as empty.
        box->setText(QStringLiteral("  "));
        // Connected after the first fill: only later changes count.
        connect(box, &QLineEdit::textChanged, this, [this] { changed_ = true; });
        boxes_[index] = box;
        if (index > 0) {
            auto* slash = new QLabel(QStringLiteral("/"), picture1_);
            slash->setObjectName(QStringLiteral("Label1_%1").arg(index - 1));
            slash->setAlignment(Qt::AlignCenter);
            slashes_[index - 1] = slash;
            layout->addWidget(slash);
        }
        layout->addWidget(box, 1);
    }
    // The control hands its focus to the day box, and Tab moves from day to month to year.
    setFocusProxy(boxes_[Day]);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QWidget::setTabOrder(boxes_[Day], boxes_[Month]);
    QWidget::setTabOrder(boxes_[Month], boxes_[Year]);

    resize(sizeHint());
}

QSize ShamsiD::sizeHint() const
{
    return QSize(1110 / kTwipsPerPixel, 345 / kTwipsPerPixel);
}

void ShamsiD::resizeEvent(QResizeEvent* event)
{
    // The offset of (1, 1) twips is below one pixel.
    picture1_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

QLineEdit* ShamsiD::Text1(int index) const
{
    // Returns null for any index outside 0..2.
    return index >= 0 && index < 3 ? boxes_[index] : nullptr;
}

void ShamsiD::fillBoxes(const QString& value)
{
    // Example: "030115" gives year 03, month 01 and day 15. A shorter text gives shorter or empty
    // boxes, because left, mid and right stop at its ends.
    boxes_[Day]->setText(value.right(2));
    boxes_[Month]->setText(value.mid(2, 2));
    boxes_[Year]->setText(value.left(2));
}

void ShamsiD::setDateString(const QString& value)
{
    dateString_ = value;
    fillBoxes(value);
    // Set directly as well, because filling a box with the text it already holds emits no
    // textChanged. The next valid leave then still emits Changed.
    changed_ = true;
}

void ShamsiD::setLocked(bool locked)
{
    locked_ = locked;
    for (QLineEdit* box : boxes_)
        box->setReadOnly(locked);
}

bool ShamsiD::ISDataOK()
{
    const QString dayText = boxes_[Day]->text();
    const QString monthText = boxes_[Month]->text();
    const QString yearText = boxes_[Year]->text();
    // Read leniently, so "5 " is 5 and a blank box is 0, which fails the day and month ranges.
    const int day = boxValue(dayText);
    const int month = boxValue(monthText);
    const int year = boxValue(yearText);

    bool ok = true;
    if (day < 1 || day > 31)
        ok = false;
    if (month < 1 || month > 12)
        ok = false;
    // Months 7 to 12 have at most 30 days; months 1 to 6 may have 31.
    if (month > 6 && day == 31)
        ok = false;
    // Two-digit year 00 is 1400: only a box without a number has no year.
    if (!isNumber(yearText))
        ok = false;
    // Only the 30th of month 12 needs a leap year. The two-digit year is expanded first, so 03 is
    // checked as 1403.
    if (ok && month == 12 && day == 30 && !jalali::isLeapYear(jalali::expandTwoDigitYear(year)))
        ok = false;
    // Three blank boxes override every failure above, so an empty date passes.
    if (isBlank(dayText) && isBlank(monthText) && isBlank(yearText))
        ok = true;

    // On success dateString_ is left alone here; controlLeft writes it from the boxes.
    if (!ok)
        dateString_ = QStringLiteral("      ");
    return ok;
}

void ShamsiD::boxKeyAccepted(int index, bool hadOneCharacter)
{
    // The year box is last, so it never moves the focus on.
    if (index < Year && hadOneCharacter)
        boxes_[index + 1]->setFocus(Qt::TabFocusReason);
}

void ShamsiD::boxLeft(int index, QWidget* nextFocus, Qt::FocusReason reason)
{
    // A context menu or another application taking the focus is not leaving.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;

    QLineEdit* box = boxes_[index];
    // A day box with no number or with 00 blanks all three boxes, so emptying the day clears the
    // date. A single digit 1–9 in any box becomes two digits, so "5" becomes "05". A month or year
    // of 0, and any value from 10 up, is kept as it is.
    const int value = boxValue(box->text().trimmed());
    if (index == Day && value == 0) {
        for (QLineEdit* each : boxes_)
            each->setText(QStringLiteral("  "));
    } else if (value >= 1 && value <= 9) {
        box->setText(QStringLiteral("0%1").arg(value));
    }

    // A move to another box of this control ends here. Only a focus that goes outside the control,
    // or to no widget at all, runs the check.
    if (nextFocus && isAncestorOf(nextFocus))
        return;
    controlLeft();
}

void ShamsiD::controlLeft()
{
    // Putting the focus back moves it once more; that move is not another leave.
    if (leaving_ || !isVisible())
        return;
    leaving_ = true;
    if (ISDataOK()) {
        // Example: year 03, month 01 and day 15 give "030115"; three blank boxes of two spaces
        // give six spaces.
        dateString_ = boxes_[Year]->text() + boxes_[Month]->text() + boxes_[Day]->text();
        if (changed_)
            emit Changed();
    } else {
        // ISDataOK has already set DateString to six spaces; the beep and the refocus keep the
        // user in the control.
        QApplication::beep();
        boxes_[Day]->setFocus(Qt::OtherFocusReason);
    }
    leaving_ = false;
}

}  // namespace calendar
