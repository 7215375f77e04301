#pragma once
// A month calendar in the Jalali calendar that drops down under a date field.

#include "platform/jalali/JalaliCore.h"

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;
class QPushButton;

namespace platform::ui {

// Dates travel as yymmdd, so a date field can only hold the hundred years that two
// digits name: 1350–1449.
inline constexpr int kFirstFieldYear = 1350;
inline constexpr int kLastFieldYear = 1449;

jalali::Date addJalaliDays(const jalali::Date& date, int days);
// Keeps the day, cut to the length of the month reached (31 Shahrivar + 1 month = 30 Mehr).
jalali::Date addJalaliMonths(const jalali::Date& date, int months);
// The nearest date within the years a field can hold.
jalali::Date clampToFieldYears(const jalali::Date& date);
bool withinFieldYears(const jalali::Date& date);
// Today from the program's clock.
jalali::Date jalaliToday();
// "فروردين" … "اسفند"; empty outside 1..12.
QString jalaliMonthName(int month);

// The day grid: a weekday header row and six weeks, Saturday in the first column
// (rightmost in a right-to-left window). The cursor day is drawn selected; today
// is ringed; days of the neighbouring months are greyed but can be chosen.
class JalaliDayGrid : public QWidget {
    Q_OBJECT
public:
    explicit JalaliDayGrid(QWidget* parent = nullptr);

    // Moves the cursor (and the shown month with it).
    void setCursorDate(const jalali::Date& date);
    jalali::Date cursorDate() const { return cursor_; }
    void setToday(const jalali::Date& date);
    jalali::Date today() const { return today_; }
    int shownYear() const { return cursor_.year; }
    int shownMonth() const { return cursor_.month; }

    // Where a date is drawn; empty when it is not in the shown six weeks.
    QRect cellRect(const jalali::Date& date) const;
    // The date under a point of the grid, or a date with year 0.
    jalali::Date dateAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void cursorMoved(const jalali::Date& date);
    void activated(const jalali::Date& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    jalali::Date firstShownDate() const;
    QSize cellSize() const;
    int headerHeight() const;
    QRect cellRectAt(int row, int column) const;
    void moveCursor(const jalali::Date& date);

    jalali::Date cursor_;
    jalali::Date today_;
    jalali::Date hover_;
    jalali::Date pressed_;
};

// The drop-down: month and year navigation, the day grid and a today button.
// Choosing a day (click, Enter, the today button) raises dateChosen and closes it;
// Escape, F4 or Alt+Up close it without a choice.
class JalaliCalendarPopup : public QFrame {
    Q_OBJECT
public:
    explicit JalaliCalendarPopup(QWidget* parent = nullptr);

    // Shows the month of date with that day selected, and reads today from the clock.
    void setSelectedDate(const jalali::Date& date);
    jalali::Date selectedDate() const;
    jalali::Date today() const;
    int shownYear() const;
    int shownMonth() const;
    // The title, "آذر 1405".
    QString title() const;

    // Shows the popup under anchor, aligned with its leading edge and kept on screen.
    void popUp(QWidget* anchor);

    JalaliDayGrid* grid() const { return grid_; }

signals:
    void dateChosen(const jalali::Date& date);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showCursor(const jalali::Date& date);
    void choose(const jalali::Date& date);
    void updateIcons();
    void updateTitleFont();

    QToolButton* previousYearButton_;
    QToolButton* previousMonthButton_;
    QLabel* titleLabel_;
    QToolButton* nextMonthButton_;
    QToolButton* nextYearButton_;
    JalaliDayGrid* grid_;
    QPushButton* todayButton_;
};

}  // namespace platform::ui
