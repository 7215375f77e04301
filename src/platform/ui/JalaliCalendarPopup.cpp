/*
 * Provides a Jalali date picker. Free helpers do the calendar arithmetic and keep dates between
 * kFirstFieldYear and kLastFieldYear. JalaliDayGrid paints a six-week month grid and moves a
 * cursor date by keys and mouse. JalaliCalendarPopup frames the grid with month and year
 * navigation and a today button. The grid reports moves through cursorMoved, which the popup
 * answers with showCursor to refresh the title and buttons. activated and the today button go
 * through choose, which hides the popup and emits dateChosen, and popUp places the popup below or
 * above an anchor widget.
 */
#include "platform/ui/JalaliCalendarPopup.h"

#include "platform/os/Clock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {
namespace {

const QColor kAccent(0x19, 0x76, 0xd2);
const QColor kHover(0xe3, 0xf2, 0xfd);
const QColor kOtherMonthText(0x9e, 0x9e, 0x9e);
const QColor kFridayText(0xc6, 0x28, 0x28);
const QColor kHeaderText(0x61, 0x61, 0x61);
const QColor kRule(0xe0, 0xe0, 0xe0);
const QColor kBorder(0xa0, 0xa0, 0xa0);

// Always six rows: a 31-day month starting in the last column fills six weeks (1 + 7·4 + 2 days),
// and a fixed height keeps the grid's size the same from month to month.
constexpr int kWeeks = 6;
// Friday's column when Saturday is column 0; it colours Friday's header and days.
constexpr int kFriday = 6;


// A year of 0 counts as no date; used to test what dateAt, pressed_ and hover_ hold.
bool isSet(const jalali::Date& date)
{
    return date.year != 0;
}

// A chevron (or two) pointing left or right, drawn in the button's text colour.
QIcon chevronIcon(bool pointsLeft, bool doubled, const QColor& colour)
{
    // Drawn at twice the logical 16x16 size with a device pixel ratio of 2, so the icon stays
    // sharp on high-density screens.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A doubled chevron is the same shape drawn twice, 2.5 px either side of the centre.
    const QList<qreal> offsets = doubled ? QList<qreal>{-2.5, 2.5} : QList<qreal>{0.0};
    for (qreal offset : offsets) {
        // The tip is at x 6 when pointing left and x 10 when pointing right; the back ends are 4
        // px behind it, so each chevron is 4 px wide and 8 px tall (y 4 to 12).
        const qreal tipX = (pointsLeft ? 6.0 : 10.0) + offset;
        const qreal backX = pointsLeft ? tipX + 4.0 : tipX - 4.0;
        QPainterPath path;
        path.moveTo(backX, 4.0);
        path.lineTo(tipX, 8.0);
        path.lineTo(backX, 12.0);
        painter.drawPath(path);
    }
    return QIcon(pixmap);
}

QToolButton* navigationButton(QWidget* parent, const QString& name, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Without focus, the buttons leave keyboard input with the day grid.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    button->setIconSize(QSize(16, 16));
    return button;
}

}  // namespace

jalali::Date addJalaliDays(const jalali::Date& date, int days)
{
    // Goes through an absolute day number, so month and year boundaries are left to the jalali
    // functions.
    return jalali::fromDayNumber(jalali::dayNumber(date) + days);
}

jalali::Date addJalaliMonths(const jalali::Date& date, int months)
{
    // Counting months from year 0 makes the step one addition. For 1402/11 plus 3, the index is
    // 1402·12 + 10 + 3 = 16837, giving year 1403 and month 2. The day is then clipped to the
    // target month's length.
    const int index = date.year * 12 + (date.month - 1) + months;
    jalali::Date result;
    result.year = index / 12;
    result.month = index % 12 + 1;
    result.day = std::min(date.day, jalali::daysInMonth(result.year, result.month));
    return result;
}

bool withinFieldYears(const jalali::Date& date)
{
    return date.year >= kFirstFieldYear && date.year <= kLastFieldYear;
}

jalali::Date clampToFieldYears(const jalali::Date& date)
{
    // Dates before the range snap to its first day and dates after it to its last, so the cursor
    // stays in the years the field accepts.
    if (date.year < kFirstFieldYear)
        return jalali::Date{kFirstFieldYear, 1, 1};
    if (date.year > kLastFieldYear)
        return jalali::Date{kLastFieldYear, 12, jalali::daysInMonth(kLastFieldYear, 12)};
    return date;
}

jalali::Date jalaliToday()
{
    // Today is read from platform::clock() and converted from the Gregorian date.
    const QDate today = platform::clock().today();
    return jalali::fromGregorian(today.year(), today.month(), today.day());
}

QString jalaliMonthName(int month)
{
    static const QStringList names{
        QStringLiteral("فروردين"), QStringLiteral("ارديبهشت"), QStringLiteral("خرداد"),
        QStringLiteral("تير"),     QStringLiteral("مرداد"),    QStringLiteral("شهريور"),
        QStringLiteral("مهر"),     QStringLiteral("آبان"),     QStringLiteral("آذر"),
        QStringLiteral("دي"),      QStringLiteral("بهمن"),     QStringLiteral("اسفند"),
    };
    // QStringList::value gives an empty string for a month outside 1..12.
    return names.value(month - 1);
}

// ---------------------------------------------------------------------------
// Day grid

JalaliDayGrid::JalaliDayGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dayGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    cursor_ = jalaliToday();
    today_ = cursor_;
}

void JalaliDayGrid::setCursorDate(const jalali::Date& date)
{
    const jalali::Date clamped = clampToFieldYears(date);
    // No repaint when clamping leaves the cursor where it was. Unlike moveCursor this emits
    // nothing, so the popup's showCursor can call it without looping back through cursorMoved.
    if (clamped == cursor_)
        return;
    cursor_ = clamped;
    update();
}

void JalaliDayGrid::setToday(const jalali::Date& date)
{
    today_ = date;
    update();
}

jalali::Date JalaliDayGrid::firstShownDate() const
{
    const jalali::Date first{cursor_.year, cursor_.month, 1};
    // Steps back from the 1st to the start of its row, with weekday used as the column index. If
    // the 1st falls in column 3, the grid opens with three days of the previous month.
    return addJalaliDays(first, -jalali::weekday(first));
}

QSize JalaliDayGrid::cellSize() const
{
    const QFontMetrics metrics = fontMetrics();
    // Wide enough for two digits plus 9 px on each side, and 4 px above and below the text.
    return QSize(metrics.horizontalAdvance(QStringLiteral("00")) + 18, metrics.height() + 8);
}

int JalaliDayGrid::headerHeight() const
{
    return fontMetrics().height() + 6;
}

QSize JalaliDayGrid::sizeHint() const
{
    const QSize cell = cellSize();
    return QSize(cell.width() * 7, headerHeight() + cell.height() * kWeeks);
}

QRect JalaliDayGrid::cellRectAt(int row, int column) const
{
    const QSize cell = cellSize();
    // The seven-column block is centred when the widget is wider than it needs. visualRect then
    // mirrors it, so column 0 is on the right in a right-to-left layout.
    const int left = (width() - cell.width() * 7) / 2;
    const QRect logical(left + column * cell.width(), headerHeight() + row * cell.height(), cell.width(),
                        cell.height());
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

QRect JalaliDayGrid::cellRect(const jalali::Date& date) const
{
    if (!jalali::isValid(date.year, date.month, date.day))
        return QRect();
    // The offset from the first shown day; only 0 to 41 fall on the grid, and any other date gets
    // an empty rect.
    const std::int64_t index = jalali::dayNumber(date) - jalali::dayNumber(firstShownDate());
    if (index < 0 || index >= 7 * kWeeks)
        return QRect();
    return cellRectAt(static_cast<int>(index / 7), static_cast<int>(index % 7));
}

jalali::Date JalaliDayGrid::dateAt(const QPoint& point) const
{
    const jalali::Date first = firstShownDate();
    // Hit-testing walks all 42 cells through cellRectAt, so it follows the same centring and
    // mirroring as painting.
    for (int index = 0; index < 7 * kWeeks; ++index) {
        if (cellRectAt(index / 7, index % 7).contains(point)) {
            const jalali::Date date = addJalaliDays(first, index);
            // Days outside the field years are not drawn, so a point over one gives no date.
            return withinFieldYears(date) ? date : jalali::Date{};
        }
    }
    return jalali::Date{};
}

void JalaliDayGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);

    // Weekday initials, Saturday first.
    static const QStringList initials{QStringLiteral("ش"), QStringLiteral("ي"), QStringLiteral("د"),
                                      QStringLiteral("س"), QStringLiteral("چ"), QStringLiteral("پ"),
                                      QStringLiteral("ج")};
    for (int column = 0; column < 7; ++column) {
        QRect header = cellRectAt(0, column);
        header.moveTop(0);
        header.setHeight(headerHeight());
        painter.setPen(column == kFriday ? kFridayText : kHeaderText);
        painter.drawText(header, Qt::AlignCenter, initials[column]);
    }
    painter.setPen(kRule);
    // The rule lies 2 px above the first row and runs from the leftmost to the rightmost header
    // cell, inset 4 px; min and max cover both layout directions. The 0.5 puts a 1-px line on
    // pixel centres under antialiasing.
    const int ruleY = headerHeight() - 2;
    const QRect firstCell = cellRectAt(0, 0);
    const QRect lastCell = cellRectAt(0, 6);
    painter.drawLine(QPointF(std::min(firstCell.left(), lastCell.left()) + 4, ruleY + 0.5),
                     QPointF(std::max(firstCell.right(), lastCell.right()) - 4, ruleY + 0.5));

    QFont boldFont = font();
    boldFont.setBold(true);
    const jalali::Date first = firstShownDate();
    for (int index = 0; index < 7 * kWeeks; ++index) {
        const jalali::Date date = addJalaliDays(first, index);
        const int column = index % 7;
        const QRect cellArea = cellRectAt(index / 7, column);
        // Cells beyond the field years stay blank, matching dateAt.
        if (!withinFieldYears(date))
            continue;
        const QRectF mark = QRectF(cellArea).adjusted(3, 2, -3, -2);
        const bool selected = date == cursor_;
        const bool isToday = date == today_;
        const bool inMonth = date.month == cursor_.month && date.year == cursor_.year;

        painter.setPen(Qt::NoPen);
        // The selection fill wins over hover, which only tints an unselected day.
        if (selected) {
            painter.setBrush(kAccent);
            painter.drawRoundedRect(mark, 4, 4);
        } else if (date == hover_) {
            painter.setBrush(kHover);
            painter.drawRoundedRect(mark, 4, 4);
        }
        // Today gets an outline: a thin inner ring in the base colour over the selection fill, or
        // else a 2-px accent ring.
        if (isToday) {
            painter.setBrush(Qt::NoBrush);
            if (selected) {
                painter.setPen(QPen(palette().color(QPalette::Base), 1.0));
                painter.drawRoundedRect(mark.adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
            } else {
                painter.setPen(QPen(kAccent, 2.0));
                painter.drawRoundedRect(mark.adjusted(1, 1, -1, -1), 4, 4);
            }
        }

        // Text colour precedence: selected, then another month, then Friday, then normal text.
        QColor text = palette().color(QPalette::Text);
        if (selected)
            text = Qt::white;
        else if (!inMonth)
            text = kOtherMonthText;
        else if (column == kFriday)
            text = kFridayText;
        painter.setPen(text);
        painter.setFont(isToday ? boldFont : font());
        painter.drawText(cellArea, Qt::AlignCenter, QString::number(date.day));
    }
}

void JalaliDayGrid::moveCursor(const jalali::Date& date)
{
    // The shared path for keys and clicks: clamp, repaint, and emit cursorMoved only on a real
    // change.
    const jalali::Date clamped = clampToFieldYears(date);
    if (clamped == cursor_)
        return;
    cursor_ = clamped;
    update();
    emit cursorMoved(cursor_);
}

void JalaliDayGrid::keyPressEvent(QKeyEvent* event)
{
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        // Days run in reading order: leftwards in a right-to-left window.
        moveCursor(addJalaliDays(cursor_, rightToLeft ? 1 : -1));
        break;
    case Qt::Key_Right:
        moveCursor(addJalaliDays(cursor_, rightToLeft ? -1 : 1));
        break;
    case Qt::Key_Up:
        moveCursor(addJalaliDays(cursor_, -7));
        break;
    case Qt::Key_Down:
        // Ignored so the key reaches the popup's keyPressEvent, which closes on Alt+Down.
        if (event->modifiers() & Qt::AltModifier) {
            event->ignore();
            return;
        }
        moveCursor(addJalaliDays(cursor_, 7));
        break;
    case Qt::Key_PageUp:
        // Ctrl turns the page keys into a one-year step.
        moveCursor(addJalaliMonths(cursor_, control ? -12 : -1));
        break;
    case Qt::Key_PageDown:
        moveCursor(addJalaliMonths(cursor_, control ? 12 : 1));
        break;
    case Qt::Key_Home:
        moveCursor(jalali::Date{cursor_.year, cursor_.month, 1});
        break;
    case Qt::Key_End:
        moveCursor(jalali::Date{cursor_.year, cursor_.month, jalali::daysInMonth(cursor_.year, cursor_.month)});
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        emit activated(cursor_);
        break;
    default:
        // Other keys go to QWidget, which leaves them to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void JalaliDayGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press moves the cursor at once; pressed_ remembers the day so the release can compare
    // against it.
    pressed_ = dateAt(event->position().toPoint());
    if (isSet(pressed_))
        moveCursor(pressed_);
}

void JalaliDayGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const jalali::Date released = dateAt(event->position().toPoint());
    const jalali::Date pressed = pressed_;
    pressed_ = jalali::Date{};
    // Activation needs the press and the release on the same day; releasing over another day only
    // leaves the cursor moved.
    if (isSet(released) && released == pressed)
        emit activated(released);
}

void JalaliDayGrid::mouseMoveEvent(QMouseEvent* event)
{
    const jalali::Date over = dateAt(event->position().toPoint());
    // Repaints only when the hovered day changes, not on every mouse move.
    if (over != hover_) {
        hover_ = over;
        update();
    }
}

void JalaliDayGrid::leaveEvent(QEvent*)
{
    if (isSet(hover_)) {
        hover_ = jalali::Date{};
        update();
    }
}

void JalaliDayGrid::changeEvent(QEvent* event)
{
    // Cell sizes follow the font, so a font change alters sizeHint and the layout must hear of it.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------
// Popup

JalaliCalendarPopup::JalaliCalendarPopup(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("calendarPopup"));
    // The click that closes the popup must not reopen it through the field's button.
    setAttribute(Qt::WA_NoMouseReplay);
    // Lets this top-level popup inherit font and palette from its parent widget.
    setAttribute(Qt::WA_WindowPropagation);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAutoFillBackground(true);
    // The background takes the Base colour, and WindowText, which a plain Box frame is drawn with,
    // becomes the border colour.
    QPalette framePalette = palette();
    framePalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    framePalette.setColor(QPalette::WindowText, kBorder);
    setPalette(framePalette);

    previousYearButton_ = navigationButton(this, QStringLiteral("previousYearButton"), QStringLiteral("سال قبل"));
    previousMonthButton_ = navigationButton(this, QStringLiteral("previousMonthButton"), QStringLiteral("ماه قبل"));
    nextMonthButton_ = navigationButton(this, QStringLiteral("nextMonthButton"), QStringLiteral("ماه بعد"));
    nextYearButton_ = navigationButton(this, QStringLiteral("nextYearButton"), QStringLiteral("سال بعد"));

    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("monthYearLabel"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    updateTitleFont();
    QPalette textPalette = titleLabel_->palette();
    // Children inherit the changed WindowText, so the label gets the application's text colour
    // back.
    textPalette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    titleLabel_->setPalette(textPalette);

    grid_ = new JalaliDayGrid(this);

    todayButton_ = new QPushButton(QStringLiteral("امروز"), this);
    todayButton_->setObjectName(QStringLiteral("todayButton"));
    todayButton_->setFocusPolicy(Qt::NoFocus);
    // Reset for the same reason, so the button does not pick up the popup's border-coloured text.
    todayButton_->setPalette(QApplication::palette());

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(previousYearButton_);
    header->addWidget(previousMonthButton_);
    header->addWidget(titleLabel_, 1);
    header->addWidget(nextMonthButton_);
    header->addWidget(nextYearButton_);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    footer->addWidget(todayButton_);
    footer->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addWidget(grid_, 0, Qt::AlignHCenter);
    layout->addLayout(footer);
    // The popup is held at its size hint and does not stretch.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Focus given to the popup goes to the grid, which handles the keys.
    setFocusProxy(grid_);
    updateIcons();

    connect(previousYearButton_, &QToolButton::clicked, this,
            [this] { showCursor(addJalaliMonths(grid_->cursorDate(), -12)); });
    connect(previousMonthButton_, &QToolButton::clicked, this,
            [this] { showCursor(addJalaliMonths(grid_->cursorDate(), -1)); });
    connect(nextMonthButton_, &QToolButton::clicked, this,
            [this] { showCursor(addJalaliMonths(grid_->cursorDate(), 1)); });
    connect(nextYearButton_, &QToolButton::clicked, this,
            [this] { showCursor(addJalaliMonths(grid_->cursorDate(), 12)); });
    connect(todayButton_, &QPushButton::clicked, this, [this] { choose(grid_->today()); });
    connect(grid_, &JalaliDayGrid::cursorMoved, this, [this](const jalali::Date& date) { showCursor(date); });
    connect(grid_, &JalaliDayGrid::activated, this, [this](const jalali::Date& date) { choose(date); });

    // Fills in the title and button states for the initial cursor.
    showCursor(grid_->cursorDate());
}

void JalaliCalendarPopup::setSelectedDate(const jalali::Date& date)
{
    const jalali::Date today = jalaliToday();
    grid_->setToday(today);
    // The tooltip shows today as year/month/day, zero-padded to 4, 2 and 2 digits.
    todayButton_->setToolTip(QStringLiteral("%1/%2/%3")
                                 .arg(today.year, 4, 10, QLatin1Char('0'))
                                 .arg(today.month, 2, 10, QLatin1Char('0'))
                                 .arg(today.day, 2, 10, QLatin1Char('0')));
    // Today cannot be chosen when it falls outside the field years.
    todayButton_->setEnabled(withinFieldYears(today));
    // An invalid date opens the grid on today instead.
    showCursor(jalali::isValid(date.year, date.month, date.day) ? date : today);
}

jalali::Date JalaliCalendarPopup::selectedDate() const
{
    return grid_->cursorDate();
}

jalali::Date JalaliCalendarPopup::today() const
{
    return grid_->today();
}

int JalaliCalendarPopup::shownYear() const
{
    return grid_->shownYear();
}

int JalaliCalendarPopup::shownMonth() const
{
    return grid_->shownMonth();
}

QString JalaliCalendarPopup::title() const
{
    return titleLabel_->text();
}

void JalaliCalendarPopup::showCursor(const jalali::Date& date)
{
    grid_->setCursorDate(date);
    // Read back after setting, because the grid may have clamped the date to the field years.
    const jalali::Date shown = grid_->cursorDate();
    titleLabel_->setText(jalaliMonthName(shown.month) + QLatin1Char(' ') + QString::number(shown.year));
    // A navigation button is disabled where its step would leave the field years; in the first
    // field year, previous-month is enabled only from month 2.
    previousYearButton_->setEnabled(shown.year > kFirstFieldYear);
    previousMonthButton_->setEnabled(shown.year > kFirstFieldYear || shown.month > 1);
    nextMonthButton_->setEnabled(shown.year < kLastFieldYear || shown.month < 12);
    nextYearButton_->setEnabled(shown.year < kLastFieldYear);
}

void JalaliCalendarPopup::choose(const jalali::Date& date)
{
    // Dates the field cannot hold are ignored, and the popup stays open.
    if (!withinFieldYears(date))
        return;
    grid_->setCursorDate(date);
    // Hidden before emitting, so closed from hideEvent comes before dateChosen.
    hide();
    emit dateChosen(date);
}

void JalaliCalendarPopup::popUp(QWidget* anchor)
{
    // Takes the anchor's direction and font first, so the size computed next matches what is
    // shown.
    setLayoutDirection(anchor->layoutDirection());
    setFont(anchor->font());
    adjustSize();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;

    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    // Just below the anchor, aligned to its right edge in a right-to-left layout and its left edge
    // otherwise.
    int x = rightToLeft ? topLeft.x() + anchor->width() - size.width() : topLeft.x();
    int y = topLeft.y() + anchor->height();
    if (const QScreen* screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // Flips above the anchor only when the popup would pass the screen's bottom and there is
        // room above. With an anchor top of 900 and height 24, and a popup 250 tall on a screen
        // ending at 999: 924 + 250 passes 1000, so y becomes 650.
        if (y + size.height() > available.bottom() + 1 && topLeft.y() - size.height() >= available.top())
            y = topLeft.y() - size.height();
        // Kept inside the screen horizontally; the max pins a popup wider than the screen to the
        // left edge.
        x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - size.width()));
    }
    move(x, y);
    show();
    // Keyboard input goes to the grid as soon as the popup shows.
    grid_->setFocus(Qt::PopupFocusReason);
}

void JalaliCalendarPopup::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Escape, F4, Alt+Up and Alt+Down close without choosing a date.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F4 ||
        (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))) {
        hide();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void JalaliCalendarPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // closed is emitted on every hide: by choose, by a close key or by a click outside.
    emit closed();
}

void JalaliCalendarPopup::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        updateIcons();
    if (event->type() == QEvent::FontChange)
        updateTitleFont();
    QFrame::changeEvent(event);
}

void JalaliCalendarPopup::updateTitleFont()
{
    QFont titleFont = font();
    titleFont.setBold(true);
    // Point size is -1 when the font is set in pixels; the title is then only made bold.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
    titleLabel_->setFont(titleFont);
}

void JalaliCalendarPopup::updateIcons()
{
    // "Previous" points back against the reading direction.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The chevrons use the application's button text colour rather than the popup's changed
    // palette.
    const QColor colour = QApplication::palette().color(QPalette::ButtonText);
    previousYearButton_->setIcon(chevronIcon(!rightToLeft, true, colour));
    previousMonthButton_->setIcon(chevronIcon(!rightToLeft, false, colour));
    nextMonthButton_->setIcon(chevronIcon(rightToLeft, false, colour));
    nextYearButton_->setIcon(chevronIcon(rightToLeft, true, colour));
}

}  // namespace platform::ui
