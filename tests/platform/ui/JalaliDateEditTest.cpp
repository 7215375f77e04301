/*
 * Drives a JalaliDateEdit, and a JalaliDateField attached to a plain QLineEdit, with simulated
 * keys and clicks to check how typed Jalali dates are read, shown as yyyy/mm/dd and kept as a
 * six-digit value of the year's last two digits, month and day. Text is committed on Tab or Enter,
 * which emits valueChanged once. Refused text keeps the old value, emits inputRejected with a
 * reason, shows an error frame and puts the reason in the tooltip until Escape brings the value
 * back. The calendar tests open the popup by Alt+Down, F4 or its button, move the day with keys
 * and choose it with Enter, a click or the today button. The clock double fixes today, which an
 * empty field and the popup start from.
 */
#include "platform/ui/JalaliCalendarPopup.h"
#include "platform/ui/JalaliDateEdit.h"

#include "support/Doubles.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using platform::ui::JalaliCalendarPopup;
using platform::ui::JalaliDateEdit;
using platform::ui::JalaliDateField;

namespace {

// Error text expected for any input that does not have the shape of a date, whatever its digits.
const QString kBadForm = QStringLiteral("تاريخ نادرست است؛ نمونه: 1405/09/23");

// Sends the characters one by one, as a keyboard would; non-Latin digits too.
void typeText(QWidget* widget, const QString& text)
{
    // ASCII characters go through keyClick; anything else, such as Persian digits, is sent as a
    // Qt::Key_unknown event that carries only the character as its text.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Counts pixels whose RGB equals colour exactly, alpha ignored; QRect's right and bottom are
// inclusive, hence the <= bounds.
int pixelsOfColour(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

// A window with the date edit and a box after it to take the focus.
class JalaliDateEditTest : public ::testing::Test {
protected:
    // The window is shown and made active so focus and key events behave as in use; the line edit
    // after the date edit is where Tab sends the focus.
    JalaliDateEditTest()
    {
        window.setObjectName(QStringLiteral("host"));
        auto* layout = new QVBoxLayout(&window);
        edit = new JalaliDateEdit(&window);
        edit->setObjectName(QStringLiteral("dtpFrom"));
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("txtNext"));
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
    }

    // Selecting everything first makes the typed text replace what the field holds.
    void retype(const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        typeText(edit, text);
    }

    // Alt+Down opens the calendar; the popup is then read back from the field.
    JalaliCalendarPopup* openPopup()
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        return edit->field()->popup();
    }

    // Declared before the widgets, so the doubles are built first and destroyed last.
    testing_support::ServiceDoubles services;  // today 2026-12-13 = 1405/09/22
    QWidget window;
    JalaliDateEdit* edit;
    QLineEdit* next;
};

TEST_F(JalaliDateEditTest, TypedDatesAreWrittenInFullOnTabOrEnter)
{
    struct Case {
        QString typed;
        QString shown;
        QString value;
    };
    // Eight digits, parts split by slashes or dots with one-digit month or day, six digits, a
    // two-digit year and Persian digits all give one date. A two-digit year of 50 to 99 is read as
    // 13yy and 00 to 49 as 14yy, so 920610 is 1392/06/10 and 000101 is 1400/01/01.
    const std::vector<Case> cases{
        {QStringLiteral("14050923"), QStringLiteral("1405/09/23"), QStringLiteral("050923")},
        {QStringLiteral("1405/9/23"), QStringLiteral("1405/09/23"), QStringLiteral("050923")},
        {QStringLiteral("050923"), QStringLiteral("1405/09/23"), QStringLiteral("050923")},
        {QStringLiteral("05/9/23"), QStringLiteral("1405/09/23"), QStringLiteral("050923")},
        {QStringLiteral("1405.9.3"), QStringLiteral("1405/09/03"), QStringLiteral("050903")},
        {QStringLiteral("۱۴۰۵/۰۹/۲۳"), QStringLiteral("1405/09/23"), QStringLiteral("050923")},
        {QStringLiteral("920610"), QStringLiteral("1392/06/10"), QStringLiteral("920610")},
        {QStringLiteral("1392/6/1"), QStringLiteral("1392/06/01"), QStringLiteral("920601")},
        {QStringLiteral("000101"), QStringLiteral("1400/01/01"), QStringLiteral("000101")},
        {QStringLiteral("500101"), QStringLiteral("1350/01/01"), QStringLiteral("500101")},
        {QStringLiteral("14031230"), QStringLiteral("1403/12/30"), QStringLiteral("031230")},  // leap year
        {QStringLiteral("14050631"), QStringLiteral("1405/06/31"), QStringLiteral("050631")},
    };
    // Each case is committed once by Tab and once by Enter; Enter leaves the focus in the edit
    // while Tab moves it to the next box.
    for (const bool byEnter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.typed + (byEnter ? QStringLiteral(" Enter") : QStringLiteral(" Tab"))).toStdString());
            // Emptying first makes every commit a change, so exactly one valueChanged is expected.
            ASSERT_TRUE(edit->setValue(QString()));
            QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
            retype(c.typed);
            QTest::keyClick(edit, byEnter ? Qt::Key_Return : Qt::Key_Tab);
            EXPECT_EQ(edit->text(), c.shown);
            EXPECT_EQ(edit->Value(), c.value);
            ASSERT_EQ(changed.count(), 1);
            EXPECT_EQ(changed.at(0).at(0).toString(), c.value);
            EXPECT_FALSE(edit->field()->hasError());
            EXPECT_EQ(QApplication::focusWidget(), byEnter ? static_cast<QWidget*>(edit) : next);
        }
    }
}

TEST_F(JalaliDateEditTest, RefusedTextKeepsTheValueUntilEscapeBringsItBack)
{
    struct Case {
        QString typed;
        QString reason;
    };
    // A day past the month's end (no 31st in month 7 of 1405, no 30th in month 12 of 1404 or
    // 1392), day 0, month 13 or 0, a year outside 1350 to 1449, and shapes that are not a date:
    // seven digits, no day, a three-digit year, a fourth part.
    const std::vector<Case> cases{
        {QStringLiteral("14050731"), QStringLiteral("روز 31 در مهر 1405 وجود ندارد")},
        {QStringLiteral("14041230"), QStringLiteral("روز 30 در اسفند 1404 وجود ندارد")},
        {QStringLiteral("921230"), QStringLiteral("روز 30 در اسفند 1392 وجود ندارد")},
        {QStringLiteral("1405/09/00"), QStringLiteral("روز 0 در آذر 1405 وجود ندارد")},
        {QStringLiteral("14051301"), QStringLiteral("ماه بايد از 1 تا 12 باشد")},
        {QStringLiteral("1405/0/10"), QStringLiteral("ماه بايد از 1 تا 12 باشد")},
        {QStringLiteral("13490101"), QStringLiteral("سال بايد از 1350 تا 1449 باشد")},
        {QStringLiteral("14500101"), QStringLiteral("سال بايد از 1350 تا 1449 باشد")},
        {QStringLiteral("1405923"), kBadForm},
        {QStringLiteral("1405/09"), kBadForm},
        {QStringLiteral("140/09/23"), kBadForm},
        {QStringLiteral("1405/09/23/1"), kBadForm},
    };
    // A tooltip of its own, so the test can see the reason replace it and Escape restore it.
    edit->setToolTip(QStringLiteral("از تاريخ"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A committed value that the refused text must not displace.
        ASSERT_TRUE(edit->setValue(QStringLiteral("050101")));
        QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
        QSignalSpy rejected(edit->field(), &JalaliDateField::inputRejected);
        retype(c.typed);
        QTest::keyClick(edit, Qt::Key_Tab);

        // The user's text stays to be corrected, marked, and the focus is not held.
        EXPECT_EQ(edit->text(), c.typed);
        EXPECT_EQ(edit->Value(), QStringLiteral("050101"));
        EXPECT_EQ(edit->date(), (jalali::Date{1405, 1, 1}));
        EXPECT_EQ(changed.count(), 0);
        ASSERT_EQ(rejected.count(), 1);
        EXPECT_EQ(rejected.at(0).at(0).toString(), c.reason);
        EXPECT_EQ(edit->toolTip(), c.reason);
        // The error frame is a child of the edit found by its object name.
        EXPECT_TRUE(edit->findChild<QWidget*>(QStringLiteral("dateErrorFrame"))->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), next);

        // Focus comes back first because Tab moved it to the next box.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        // Escape rewrites the text from the kept value 050101 and clears the mark without emitting
        // valueChanged.
        EXPECT_EQ(edit->text(), QStringLiteral("1405/01/01"));
        EXPECT_FALSE(edit->field()->hasError());
        EXPECT_EQ(edit->toolTip(), QStringLiteral("از تاريخ"));
        EXPECT_FALSE(edit->findChild<QWidget*>(QStringLiteral("dateErrorFrame"))->isVisible());
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST_F(JalaliDateEditTest, EnterOnARefusedDateGoesNoFurther)
{
    ASSERT_TRUE(edit->setValue(QStringLiteral("050101")));
    // returnPressed is QLineEdit's own signal; Enter on a refused date must not raise it.
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    retype(QStringLiteral("14050731"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 0);
    EXPECT_TRUE(edit->field()->hasError());
    EXPECT_EQ(edit->Value(), QStringLiteral("050101"));

    // Correcting the text takes the mark away; Enter then passes on.
    edit->setCursorPosition(int(edit->text().size()));
    // With the cursor at the end, Backspace and 0 turn 14050731 into 14050730, a real day, and the
    // mark is gone before any commit.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, '0');
    EXPECT_FALSE(edit->field()->hasError());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    // Enter committed the corrected text, so the digits are rewritten with slashes.
    EXPECT_EQ(edit->text(), QStringLiteral("1405/07/30"));
}

TEST_F(JalaliDateEditTest, OnlyDigitsAndSeparatorsCanBeTypedButPastedLettersAreRefused)
{
    // Letters and the space are dropped as they are typed, leaving only digits and slashes.
    typeText(edit, QStringLiteral("14a05/0x9 /2z3"));
    EXPECT_EQ(edit->text(), QStringLiteral("1405/09/23"));

    ASSERT_TRUE(edit->setValue(QStringLiteral("920610")));
    edit->selectAll();
    // insert() is not filtered like keystrokes, so the letter O reaches the text and is refused
    // only at commit, with the bad-form message.
    edit->insert(QStringLiteral("1392/O6/10"));  // as a paste puts it in
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->field()->errorText(), kBadForm);
    EXPECT_EQ(edit->Value(), QStringLiteral("920610"));
}

TEST_F(JalaliDateEditTest, ValueFollowsAFinishedDateBeforeTheFieldIsLeft)
{
    ASSERT_TRUE(edit->setValue(QStringLiteral("920610")));
    QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
    retype(QStringLiteral("14050923"));
    // A toolbar command that takes no focus reads what the user sees.
    EXPECT_EQ(edit->Value(), QStringLiteral("050923"));
    // The value was read without a commit, so no signal yet.
    EXPECT_EQ(changed.count(), 0);
    retype(QStringLiteral("1405/09"));
    // Text that is not yet a whole date leaves Value at the last committed date.
    EXPECT_EQ(edit->Value(), QStringLiteral("920610"));
}

TEST_F(JalaliDateEditTest, EmptyIsAValueUnlessItIsRequired)
{
    ASSERT_TRUE(edit->setValue(QStringLiteral("050923")));
    QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Deleting everything and leaving commits empty as the value, with date() the default Date.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->Value(), QString());
    EXPECT_EQ(edit->date(), jalali::Date{});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QString());

    // Once empty is not allowed, setValue refuses it, and an emptied field is refused on commit
    // with a required-date message while 050923 is kept.
    edit->setAllowEmpty(false);
    EXPECT_FALSE(edit->setValue(QString()));
    ASSERT_TRUE(edit->setValue(QStringLiteral("050923")));
    // Focus is brought back because the earlier Tab left it in the next box.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->field()->errorText(), QStringLiteral("تاريخ را وارد كنيد"));
    EXPECT_EQ(edit->Value(), QStringLiteral("050923"));
}

TEST_F(JalaliDateEditTest, KeysStepByDayAndMonth)
{
    struct Case {
        QString start;
        int key;  // a Qt::Key, or a character
        QString shown;
    };
    // Up and + add a day, Down and - take one away, and PageUp and PageDown move a month and cut
    // the day to the new month's length: 1405/06/31 goes to 1405/07/30 and 1405/01/31 back to
    // 1404/12/29.
    const std::vector<Case> cases{
        {QStringLiteral("041229"), Qt::Key_Up, QStringLiteral("1405/01/01")},  // 1404 is common
        {QStringLiteral("031229"), Qt::Key_Up, QStringLiteral("1403/12/30")},  // 1403 is leap
        {QStringLiteral("050101"), Qt::Key_Down, QStringLiteral("1404/12/29")},
        {QStringLiteral("050923"), '+', QStringLiteral("1405/09/24")},
        {QStringLiteral("050923"), '-', QStringLiteral("1405/09/22")},
        {QStringLiteral("050631"), Qt::Key_PageUp, QStringLiteral("1405/07/30")},
        {QStringLiteral("050131"), Qt::Key_PageDown, QStringLiteral("1404/12/29")},
        {QStringLiteral("921130"), Qt::Key_PageUp, QStringLiteral("1392/12/29")},
        {QString(), Qt::Key_Up, QStringLiteral("1405/09/22")},  // an empty field starts at today
        {QStringLiteral("500101"), Qt::Key_Down, QStringLiteral("1350/01/01")},  // the first date a field holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.start + QLatin1Char(' ') + QString::number(c.key)).toStdString());
        ASSERT_TRUE(edit->setValue(c.start));
        edit->setFocus();
        QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
        // Characters such as + and - are below 128 while Qt's special key codes are far above, so
        // one int field carries both.
        if (c.key < 128)
            QTest::keyClick(edit, char(c.key));
        else
            QTest::keyClick(edit, Qt::Key(c.key));
        EXPECT_EQ(edit->text(), c.shown);
        // The value is the shown year's last two digits, month and day: 1405/09/24 gives 05 + 09 +
        // 24 = 050924.
        EXPECT_EQ(edit->Value(), c.shown.mid(2, 2) + c.shown.mid(5, 2) + c.shown.mid(8, 2));
        // Down at 1350/01/01 cannot go earlier, so only that case emits nothing.
        EXPECT_EQ(changed.count(), c.shown == QStringLiteral("1350/01/01") ? 0 : 1);
    }
}

TEST_F(JalaliDateEditTest, ValueAndDateSetters)
{
    QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
    EXPECT_EQ(edit->Value(), QString());
    EXPECT_EQ(edit->text(), QString());

    EXPECT_TRUE(edit->setValue(QStringLiteral("920610")));
    EXPECT_EQ(edit->text(), QStringLiteral("1392/06/10"));
    // An eight-digit value is accepted too and kept in the six-digit form.
    EXPECT_TRUE(edit->setValue(QStringLiteral("14050923")));
    EXPECT_EQ(edit->text(), QStringLiteral("1405/09/23"));
    EXPECT_EQ(edit->Value(), QStringLiteral("050923"));
    EXPECT_EQ(edit->date(), (jalali::Date{1405, 9, 23}));
    EXPECT_TRUE(edit->setValue(QStringLiteral("050923")));  // the same again: no signal
    // Two changes, to 1392/06/10 and to 1405/09/23; the repeated 050923 adds none.
    EXPECT_EQ(changed.count(), 2);

    // Month 13, a trailing letter, five digits, year 1300 and the 30th of month 12 in common 1404
    // are each refused, leaving the value as it was.
    for (const QString& wrong : {QStringLiteral("051301"), QStringLiteral("040931x"), QStringLiteral("12345"),
                                 QStringLiteral("13000101"), QStringLiteral("041230")}) {
        SCOPED_TRACE(wrong.toStdString());
        EXPECT_FALSE(edit->setValue(wrong));
        EXPECT_EQ(edit->Value(), QStringLiteral("050923"));
    }
    // setDate keeps the same rules: no 31st in month 7 and nothing before 1350.
    EXPECT_FALSE(edit->setDate(jalali::Date{1405, 7, 31}));
    EXPECT_FALSE(edit->setDate(jalali::Date{1349, 1, 1}));
    EXPECT_TRUE(edit->setDate(jalali::Date{1449, 12, 30}));  // 1449 is leap
    EXPECT_EQ(edit->Value(), QStringLiteral("491230"));
    // Only the 1449 date was a change, bringing the count to 3.
    EXPECT_EQ(changed.count(), 3);
}

TEST(JalaliDateFieldAttach, MakesAnExistingLineEditADateField)
{
    testing_support::ServiceDoubles services;
    QWidget window;
    auto* box = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    // A six-character box holding a raw value, which attach must rewrite into the ten-character
    // form.
    box->setMaxLength(6);
    box->setText(QStringLiteral("920610"));
    window.show();
    QApplication::setActiveWindow(&window);

    JalaliDateField* field = JalaliDateField::attach(box);
    // Attaching again returns the same field and of() finds it; a box never attached gives
    // nullptr.
    EXPECT_EQ(JalaliDateField::attach(box), field);
    EXPECT_EQ(JalaliDateField::of(box), field);
    EXPECT_EQ(JalaliDateField::of(other), nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("1392/06/10"));
    EXPECT_EQ(field->Value(), QStringLiteral("920610"));

    // The host writing the box while the user is elsewhere is a value too.
    QSignalSpy changed(field, &JalaliDateField::valueChanged);
    // With the focus elsewhere, the setText below comes from the host and is still taken,
    // reformatted and signalled once.
    other->setFocus();
    box->setText(QStringLiteral("14050923"));
    EXPECT_EQ(box->text(), QStringLiteral("1405/09/23"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("050923"));

    box->setFocus();
    box->selectAll();
    typeText(box, QStringLiteral("050101"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(box->text(), QStringLiteral("1405/01/01"));
    EXPECT_EQ(field->Value(), QStringLiteral("050101"));
}

TEST_F(JalaliDateEditTest, ReadOnlyFieldNeitherStepsNorOpensTheCalendar)
{
    ASSERT_TRUE(edit->setValue(QStringLiteral("050923")));
    // Read-only stops both the day step and the Alt+Down popup, and disables the calendar action.
    edit->setReadOnly(true);
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(edit->Value(), QStringLiteral("050923"));
    EXPECT_FALSE(edit->field()->isPopupVisible());
    EXPECT_FALSE(edit->field()->calendarAction()->isEnabled());
}

// ---------------------------------------------------------------------------
// The calendar

TEST_F(JalaliDateEditTest, CalendarOpensOnTheMonthOfTheValueWithTodayMarked)
{
    // The 10th is selected while today is the 22nd, so the two marks fall on different cells.
    ASSERT_TRUE(edit->setValue(QStringLiteral("050910")));
    JalaliCalendarPopup* popup = openPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The popup becomes the application's active popup and its grid takes the keyboard focus.
    EXPECT_EQ(QApplication::activePopupWidget(), popup);
    EXPECT_EQ(QApplication::focusWidget(), popup->grid());
    EXPECT_EQ(popup->title(), QStringLiteral("آذر 1405"));
    EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("monthYearLabel"))->text(), QStringLiteral("آذر 1405"));
    EXPECT_EQ(popup->findChild<QPushButton*>(QStringLiteral("todayButton"))->text(), QStringLiteral("امروز"));
    EXPECT_EQ(popup->selectedDate(), (jalali::Date{1405, 9, 10}));
    EXPECT_EQ(popup->today(), (jalali::Date{1405, 9, 22}));

    // Weeks start on Saturday at the right: 1 Azar 1405 is a Sunday, just left of
    // Saturday 30 Aban, which is the rightmost cell.
    auto* grid = popup->grid();
    const QRect saturday = grid->cellRect(jalali::Date{1405, 8, 30});
    const QRect firstOfMonth = grid->cellRect(jalali::Date{1405, 9, 1});
    EXPECT_EQ(firstOfMonth.top(), saturday.top());
    EXPECT_EQ(firstOfMonth.right() + 1, saturday.left());
    const QRect friday = grid->cellRect(jalali::Date{1405, 9, 6});
    EXPECT_EQ(friday.top(), saturday.top());
    // Sunday to Friday is five columns, so the 1st's left edge lies five cell widths right of
    // Friday's.
    EXPECT_EQ(firstOfMonth.left() - friday.left(), 5 * saturday.width());

    // Today is ringed and the selected day filled in the accent colour; other days are not.
    const QImage image = grid->grab().toImage();
    const QColor accent(0x19, 0x76, 0xd2);
    EXPECT_GT(pixelsOfColour(image, grid->cellRect(jalali::Date{1405, 9, 22}), accent), 20);
    EXPECT_GT(pixelsOfColour(image, grid->cellRect(jalali::Date{1405, 9, 10}), accent), 200);
    EXPECT_EQ(pixelsOfColour(image, grid->cellRect(jalali::Date{1405, 9, 15}), accent), 0);
}

TEST_F(JalaliDateEditTest, CalendarKeysMoveTheDayAndEnterChoosesIt)
{
    struct Case {
        QString start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString shown;
    };
    // Arrows follow the right-to-left grid: Left is the next day, Right the day before, Down and
    // Up a week. PageDown and PageUp move a month, Ctrl+PageDown a year, and Home and End go to
    // the month's first and last day. Month moves cut the day, and End in leap 1403 reaches the
    // 30th.
    const std::vector<Case> cases{
        {QStringLiteral("050910"), Qt::Key_Left, Qt::NoModifier, QStringLiteral("1405/09/11")},  // right to left
        {QStringLiteral("050910"), Qt::Key_Right, Qt::NoModifier, QStringLiteral("1405/09/09")},
        {QStringLiteral("050910"), Qt::Key_Down, Qt::NoModifier, QStringLiteral("1405/09/17")},
        {QStringLiteral("050910"), Qt::Key_Up, Qt::NoModifier, QStringLiteral("1405/09/03")},
        {QStringLiteral("050910"), Qt::Key_PageDown, Qt::NoModifier, QStringLiteral("1405/10/10")},
        {QStringLiteral("050910"), Qt::Key_PageUp, Qt::NoModifier, QStringLiteral("1405/08/10")},
        {QStringLiteral("050910"), Qt::Key_PageDown, Qt::ControlModifier, QStringLiteral("1406/09/10")},
        {QStringLiteral("050910"), Qt::Key_Home, Qt::NoModifier, QStringLiteral("1405/09/01")},
        {QStringLiteral("050910"), Qt::Key_End, Qt::NoModifier, QStringLiteral("1405/09/30")},
        {QStringLiteral("050631"), Qt::Key_PageDown, Qt::NoModifier, QStringLiteral("1405/07/30")},
        {QStringLiteral("041229"), Qt::Key_Left, Qt::NoModifier, QStringLiteral("1405/01/01")},
        {QStringLiteral("031229"), Qt::Key_End, Qt::NoModifier, QStringLiteral("1403/12/30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.start + QLatin1Char(' ') + QString::number(c.key)).toStdString());
        ASSERT_TRUE(edit->setValue(c.start));
        QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
        JalaliCalendarPopup* popup = openPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        // The key goes to whatever holds the focus, which opening leaves on the grid.
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(edit->Value(), c.start);  // nothing is chosen yet
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(changed.count(), 1);
        // Choosing closes the popup and hands the focus back to the edit.
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

TEST_F(JalaliDateEditTest, CalendarMonthFollowsTheKeysAndEscapeChoosesNothing)
{
    ASSERT_TRUE(edit->setValue(QStringLiteral("050910")));
    QSignalSpy changed(edit, &JalaliDateEdit::valueChanged);
    JalaliCalendarPopup* popup = openPopup();
    // PageDown moves to month 10; End then Left steps past its last day into month 11, so the
    // title follows the selected day across months.
    QTest::keyClick(popup->grid(), Qt::Key_PageDown);
    EXPECT_EQ(popup->title(), QStringLiteral("دي 1405"));
    QTest::keyClick(popup->grid(), Qt::Key_End);
    QTest::keyClick(popup->grid(), Qt::Key_Left);
    EXPECT_EQ(popup->title(), QStringLiteral("بهمن 1405"));
    // The year and month buttons change the title the same way.
    QTest::mouseClick(popup->findChild<QToolButton*>(QStringLiteral("nextYearButton")), Qt::LeftButton);
    EXPECT_EQ(popup->title(), QStringLiteral("بهمن 1406"));
    QTest::mouseClick(popup->findChild<QToolButton*>(QStringLiteral("previousMonthButton")), Qt::LeftButton);
    EXPECT_EQ(popup->title(), QStringLiteral("دي 1406"));

    // Escape closes without choosing, so the value stays and no signal is emitted.
    QTest::keyClick(popup->grid(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit->Value(), QStringLiteral("050910"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(JalaliDateEditTest, CalendarOpensOnTodayAndItsButtonChoosesToday)
{
    struct Case {
        QDate gregorianToday;
        QString title;
        jalali::Date today;
        QString shown;
        QString value;
    };
    // Two clock days, each with the Jalali date and title the popup must show for it.
    const std::vector<Case> cases{
        {QDate(2013, 9, 1), QStringLiteral("شهريور 1392"), jalali::Date{1392, 6, 10}, QStringLiteral("1392/06/10"),
         QStringLiteral("920610")},
        {QDate(2026, 12, 13), QStringLiteral("آذر 1405"), jalali::Date{1405, 9, 22}, QStringLiteral("1405/09/22"),
         QStringLiteral("050922")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // The clock double is changed before the popup opens, so each opening reads the new today.
        services.clock.setToday(c.gregorianToday);

        // An empty field opens on today, and Enter takes it.
        ASSERT_TRUE(edit->setValue(QString()));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F4);
        JalaliCalendarPopup* popup = edit->field()->popup();
        ASSERT_TRUE(popup && popup->isVisible());
        EXPECT_EQ(popup->title(), c.title);
        EXPECT_EQ(popup->selectedDate(), c.today);
        EXPECT_EQ(popup->today(), c.today);
        // Keypad Enter chooses just as Return does.
        QTest::keyClick(popup->grid(), Qt::Key_Enter);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(edit->Value(), c.value);

        // From another month the today button comes back to today.
        ASSERT_TRUE(edit->setValue(QStringLiteral("510101")));
        popup = openPopup();
        EXPECT_EQ(popup->title(), QStringLiteral("فروردين 1351"));
        QTest::mouseClick(popup->findChild<QPushButton*>(QStringLiteral("todayButton")), Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(edit->Value(), c.value);
    }
}

TEST_F(JalaliDateEditTest, FirstOfShahrivar1392IsAFridayInTheLeftmostColumn)
{
    ASSERT_TRUE(edit->setValue(QStringLiteral("920610")));
    JalaliCalendarPopup* popup = openPopup();
    auto* grid = popup->grid();
    // Right to left, Thursday the 31st of month 5 sits just right of Friday the 1st, and Saturday
    // the 26th, six columns away, is rightmost in the same row.
    const QRect friday = grid->cellRect(jalali::Date{1392, 6, 1});
    const QRect thursday = grid->cellRect(jalali::Date{1392, 5, 31});
    const QRect saturday = grid->cellRect(jalali::Date{1392, 5, 26});
    EXPECT_EQ(friday.top(), saturday.top());
    EXPECT_EQ(thursday.left(), friday.right() + 1);
    EXPECT_EQ(saturday.left() - friday.left(), 6 * friday.width());
}

TEST_F(JalaliDateEditTest, CalendarButtonOpensAndAClickOnADayChoosesIt)
{
    ASSERT_TRUE(edit->setValue(QStringLiteral("050910")));
    // The calendar button is a child of the edit found by its object name.
    auto* button = edit->findChild<QToolButton*>(QStringLiteral("calendarButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    JalaliCalendarPopup* popup = edit->field()->popup();
    ASSERT_TRUE(popup && popup->isVisible());

    const QRect day = popup->grid()->cellRect(jalali::Date{1405, 9, 25});
    // A click at a cell's centre chooses that day and closes the popup.
    QTest::mouseClick(popup->grid(), Qt::LeftButton, Qt::NoModifier, day.center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(edit->Value(), QStringLiteral("050925"));
    EXPECT_EQ(edit->text(), QStringLiteral("1405/09/25"));
}

}  // namespace
