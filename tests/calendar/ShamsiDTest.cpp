/*
 * Drives the ShamsiD date control through real key events and focus changes. The control shows
 * day, month and year in three two-character boxes laid out right to left, moves the focus on by
 * itself after a box's second digit, and checks the whole date only when the focus leaves the
 * control. A valid date lets the focus go, reads back through DateString as yymmdd and, once
 * something was changed, emits Changed; a refused date sends the focus back to the day box and
 * DateString reports six spaces. Each test builds a fresh window, so focus state never carries
 * over.
 */
#include "calendar/ui/ShamsiD.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using calendar::ShamsiD;

namespace {

// What DateString gives when it holds no valid date.
const QString kSixSpaces = QStringLiteral("      ");
// Text of an empty box.
const QString kTwoSpaces = QStringLiteral("  ");

// A window holding the control and a box after it, so the focus has somewhere to go.
struct Host {
    // The window is shown and made active before the day box takes focus, because key clicks go to
    // QApplication::focusWidget, which follows the active window; the second box gives the
    // control's leave check somewhere to send the focus.
    Host()
    {
        auto* layout = new QVBoxLayout(&window);
        control = new ShamsiD(&window);
        control->setObjectName(QStringLiteral("ShamsiD1"));
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("txtNext"));
        layout->addWidget(control);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        box(ShamsiD::Day)->setFocus();
    }

    // Boxes are found by the object name Text1_ followed by the index.
    QLineEdit* box(int index) const
    {
        return window.findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(index));
    }
    // Listed by index, which puts day first, not in screen order.
    QStringList boxes() const { return {box(0)->text(), box(1)->text(), box(2)->text()}; }

    // Types where the focus is, as the keyboard does: the control moves the focus itself.
    static void type(const QString& text)
    {
        // The target is read again for each character because the control moves the focus after a
        // box's second digit; ASCII goes as a key click, other characters as a text-only event, so
        // Persian and Arabic-Indic digits reach the box.
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            if (c.unicode() < 128)
                QTest::keyClick(target, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void tab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }

    QWidget window;
    ShamsiD* control;
    QLineEdit* next;
};

class ShamsiDTest : public ::testing::Test {
protected:
    Host host;
};

// A single digit is padded to two when Tab leaves the box: 5 becomes 05.
TEST_F(ShamsiDTest, OneDigitThenTabIsPaddedAndMovesOn)
{
    Host::type(QStringLiteral("5"));
    Host::tab();
    EXPECT_EQ(host.box(ShamsiD::Day)->text(), QStringLiteral("05"));
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Month));

    Host::type(QStringLiteral("7"));
    Host::tab();
    EXPECT_EQ(host.box(ShamsiD::Month)->text(), QStringLiteral("07"));
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Year));
}

TEST_F(ShamsiDTest, TwoDigitsAdvanceFromDayToMonthToYear)
{
    QSignalSpy changed(host.control, &ShamsiD::Changed);
    Host::type(QStringLiteral("10"));
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Month));
    Host::type(QStringLiteral("06"));
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Year));
    Host::type(QStringLiteral("92"));
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Year));  // the year box does not advance
    EXPECT_EQ(host.boxes(), (QStringList{QStringLiteral("10"), QStringLiteral("06"), QStringLiteral("92")}));
    // Moving between the control's own boxes runs no check, so nothing is emitted until the focus
    // leaves the control.
    EXPECT_EQ(changed.count(), 0);

    Host::tab();
    EXPECT_EQ(QApplication::focusWidget(), host.next);
    // Typed day 10, month 06 and year 92 come back as 920610: year, month, day.
    EXPECT_EQ(host.control->DateString(), QStringLiteral("920610"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShamsiDTest, BoxesSitDayRightYearLeftInAWhiteBox)
{
    // At 15 twips to a pixel, 1110 by 345 twips gives 74 by 23 pixels.
    EXPECT_EQ(host.control->sizeHint(), QSize(74, 23));  // 1110 × 345 twips
    EXPECT_EQ(host.control->size(), QSize(74, 23));       // a layout keeps it
    // A control built with no parent and no layout starts at the same size.
    EXPECT_EQ(ShamsiD().size(), QSize(74, 23));
    QFrame* picture = host.control->Picture1();
    ASSERT_EQ(picture, host.window.findChild<QFrame*>(QStringLiteral("Picture1")));
    EXPECT_EQ(picture->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(picture->geometry(), host.control->rect());
    // x grows from year to month to day, so the day box is rightmost.
    EXPECT_GT(host.box(ShamsiD::Day)->x(), host.box(ShamsiD::Month)->x());
    EXPECT_GT(host.box(ShamsiD::Month)->x(), host.box(ShamsiD::Year)->x());
    EXPECT_EQ(host.control->Text1(ShamsiD::Month), host.box(ShamsiD::Month));
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(host.box(index)->maxLength(), 2);
        EXPECT_EQ(host.box(index)->text(), kTwoSpaces);
    }
    for (const char* name : {"Label1_0", "Label1_1"}) {
        const auto* slash = host.window.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(slash, nullptr) << name;
        EXPECT_EQ(slash->text(), QStringLiteral("/"));
    }
}

TEST(ShamsiDCheck, DatesAreCheckedWhenTheFocusLeaves)
{
    struct Case {
        QString typed;  // day, month and year digits as typed
        QString dateString;
    };
    // Each case is typed as day, month and year digits and expects yymmdd, or six spaces when
    // refused; for example 310692 is day 31 of month 6 in 92, accepted as 920631.
    const std::vector<Case> cases{
        {QStringLiteral("310692"), QStringLiteral("920631")},
        {QStringLiteral("310792"), kSixSpaces},  // months 7–12 have no 31st
        {QStringLiteral("301292"), kSixSpaces},  // 1392 is a common year
        {QStringLiteral("301291"), QStringLiteral("911230")},  // 1391 is a leap year
        {QStringLiteral("301204"), kSixSpaces},  // 1404 is common
        {QStringLiteral("301203"), QStringLiteral("031230")},  // 1403 is leap
        {QStringLiteral("291204"), QStringLiteral("041229")},
        {QStringLiteral("100600"), QStringLiteral("000610")},  // year 00 is 1400
        {QStringLiteral("320192"), kSixSpaces},
        {QStringLiteral("101392"), kSixSpaces},
        {QStringLiteral("100092"), kSixSpaces},
        {QStringLiteral("1006"), kSixSpaces},  // no year
    };
    // A fresh Host per case, because a refused case leaves the focus in the day box and text in
    // all boxes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Host host;
        QSignalSpy changed(host.control, &ShamsiD::Changed);
        Host::type(c.typed);
        // Taken before Tab, so a refused date can be shown to keep the typed text rather than
        // padding or clearing it.
        const QStringList typedBoxes = host.boxes();
        Host::tab();
        EXPECT_EQ(host.control->DateString(), c.dateString);
        if (c.dateString == kSixSpaces) {
            // Refused: back to the day box with the boxes as typed, to be corrected.
            EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Day));
            EXPECT_EQ(host.boxes(), typedBoxes);
            EXPECT_EQ(changed.count(), 0);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), host.next);
            EXPECT_EQ(changed.count(), 1);
        }
    }
}

TEST_F(ShamsiDTest, RefusedDateCanBeCorrected)
{
    QSignalSpy changed(host.control, &ShamsiD::Changed);
    Host::type(QStringLiteral("310792"));
    Host::tab();
    ASSERT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Day));
    EXPECT_EQ(host.control->DateString(), kSixSpaces);

    Host::type(QStringLiteral("30"));  // the day box is selected on entry: typing replaces it
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Month));
    // Leaving by setFocus runs the same check as Tab; day 30 of month 7 is valid, giving 920730.
    host.next->setFocus();
    EXPECT_EQ(host.control->DateString(), QStringLiteral("920730"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShamsiDTest, EmptyDateIsAccepted)
{
    QSignalSpy changed(host.control, &ShamsiD::Changed);
    // Three Tabs pass over blank boxes; an all-blank date is accepted, while a date with only the
    // year blank is refused.
    Host::tab();
    Host::tab();
    Host::tab();
    EXPECT_EQ(QApplication::focusWidget(), host.next);
    EXPECT_EQ(host.control->DateString(), kSixSpaces);
    EXPECT_EQ(changed.count(), 0);  // nothing was changed
}

TEST_F(ShamsiDTest, DayZeroEmptiesTheWholeDate)
{
    host.control->setDateString(QStringLiteral("920610"));
    QSignalSpy changed(host.control, &ShamsiD::Changed);
    host.box(ShamsiD::Day)->selectAll();
    // With the whole day box selected, 0 replaces 10, and on Tab the control clears all three
    // boxes instead of padding to 00.
    Host::type(QStringLiteral("0"));
    Host::tab();
    EXPECT_EQ(host.boxes(), (QStringList{kTwoSpaces, kTwoSpaces, kTwoSpaces}));
    // Clearing counts as a change, so leaving emits Changed even though the result is the empty
    // date.
    host.next->setFocus();
    EXPECT_EQ(host.control->DateString(), kSixSpaces);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShamsiDTest, AssignedDateStringFillsTheBoxes)
{
    host.control->setDateString(QStringLiteral("920610"));
    EXPECT_EQ(host.boxes(), (QStringList{QStringLiteral("10"), QStringLiteral("06"), QStringLiteral("92")}));
    EXPECT_EQ(host.control->DateString(), QStringLiteral("920610"));
    // ISDataOK applies the date check to the assigned text without moving the focus, and a valid
    // date is left as it was.
    EXPECT_TRUE(host.control->ISDataOK());
    EXPECT_EQ(host.control->DateString(), QStringLiteral("920610"));

    host.control->setDateString(QStringLiteral("921231"));
    // Month 12 has no 31st; afterwards DateString gives six spaces instead of the assigned text.
    EXPECT_FALSE(host.control->ISDataOK());
    EXPECT_EQ(host.control->DateString(), kSixSpaces);

    // Day 30 of month 12 passes only in a leap year: 1404 is refused, 1403 accepted.
    host.control->setDateString(QStringLiteral("041230"));
    EXPECT_FALSE(host.control->ISDataOK());
    host.control->setDateString(QStringLiteral("031230"));
    EXPECT_TRUE(host.control->ISDataOK());
}

TEST_F(ShamsiDTest, ChangedNeedsAChangeAndValidData)
{
    QSignalSpy changed(host.control, &ShamsiD::Changed);
    host.next->setFocus();  // entered and left untouched
    EXPECT_EQ(changed.count(), 0);

    host.box(ShamsiD::Day)->setFocus();
    // Day 31 of month 10, which has no 31st.
    Host::type(QStringLiteral("311092"));
    host.next->setFocus();  // refused: the focus goes back, no event
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Day));

    Host::type(QStringLiteral("30"));
    host.next->setFocus();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(host.control->DateString(), QStringLiteral("921030"));

    // The changed flag is never cleared: every later valid leave reports again.
    host.box(ShamsiD::Year)->setFocus();
    host.next->setFocus();
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ShamsiDTest, OnlyDigitsAndSpacesAreTaken)
{
    // Letters and the minus sign are dropped, the Persian digit one is stored as ASCII 1, and a
    // single digit does not advance.
    Host::type(QStringLiteral("a-۱"));
    EXPECT_EQ(host.box(ShamsiD::Day)->text(), QStringLiteral("1"));
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Day));
    Host::type(QStringLiteral("٢"));  // an Arabic-Indic two
    // The second digit, an Arabic-Indic two stored as 2, fills the box and moves the focus to
    // month.
    EXPECT_EQ(host.box(ShamsiD::Day)->text(), QStringLiteral("12"));
    EXPECT_EQ(QApplication::focusWidget(), host.box(ShamsiD::Month));
    // A paste of anything else is refused too.
    host.box(ShamsiD::Month)->insert(QStringLiteral("x1"));
    EXPECT_EQ(host.box(ShamsiD::Month)->text(), kTwoSpaces);
}

TEST_F(ShamsiDTest, LockedBoxesTakeNoTyping)
{
    host.control->setDateString(QStringLiteral("920610"));
    // Locking makes all three boxes read-only, so the selected day text stays 10 despite the
    // typing.
    host.control->setLocked(true);
    EXPECT_TRUE(host.control->Locked());
    host.box(ShamsiD::Day)->setFocus();
    host.box(ShamsiD::Day)->selectAll();
    Host::type(QStringLiteral("25"));
    EXPECT_EQ(host.boxes(), (QStringList{QStringLiteral("10"), QStringLiteral("06"), QStringLiteral("92")}));
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(host.box(index)->isReadOnly());

    host.control->setLocked(false);
    EXPECT_FALSE(host.control->Locked());
    host.box(ShamsiD::Day)->selectAll();
    Host::type(QStringLiteral("25"));
    EXPECT_EQ(host.box(ShamsiD::Day)->text(), QStringLiteral("25"));
}

TEST_F(ShamsiDTest, EnabledIsTheControlsOwn)
{
    EXPECT_TRUE(host.control->Enabled());
    host.control->setEnabled(false);
    EXPECT_FALSE(host.control->Enabled());
    EXPECT_FALSE(host.box(ShamsiD::Day)->isEnabled());
    // QObject::setProperty returns true only for a declared property, so Enabled can be set by
    // name through the meta-object system.
    EXPECT_TRUE(host.control->setProperty("Enabled", true));
    EXPECT_TRUE(host.control->Enabled());
}

}  // namespace
