/*
 * Checks how program message box flags map to answers, a default button and an icon, how
 * QtMessageBox shows and answers a real QMessageBox, and how pipe-separated file filters become Qt
 * filter strings. The dialog tests queue a zero-delay timer before calling show(), so the timer
 * runs inside the box's modal loop. It records what the active modal box shows into a shared
 * Shown, then presses a standard button or rejects the box.
 */
#include "platform/ui/Dialogs.h"
#include "platform/ui/QtInteraction.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace mb = platform::mb;

namespace {

// Presses a button of the message box once it is up; returns what the box showed.
struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

TEST(MessageBoxFlags, ButtonSetsGiveTheirAnswers)
{
    // Each button set lists its answers in button order; style bits such as Critical, RtlReading
    // or DefaultButton2 do not change them, and Cancel is 2 in every set that has it.
    EXPECT_EQ(mb::answersOf(mb::OkOnly), (QList<int>{1}));
    EXPECT_EQ(mb::answersOf(mb::OkCancel | mb::Critical), (QList<int>{1, 2}));
    EXPECT_EQ(mb::answersOf(mb::AbortRetryIgnore), (QList<int>{3, 4, 5}));
    EXPECT_EQ(mb::answersOf(mb::YesNoCancel | mb::RtlReading), (QList<int>{6, 7, 2}));
    EXPECT_EQ(mb::answersOf(mb::YesNo | mb::Exclamation | mb::DefaultButton2), (QList<int>{6, 7}));
    EXPECT_EQ(mb::answersOf(mb::RetryCancel), (QList<int>{4, 2}));
    // DefaultButton2 gives the zero-based index 1.
    EXPECT_EQ(mb::defaultButtonIndex(mb::YesNo | mb::DefaultButton2 | mb::RightAligned), 1);
    // The icon is picked out of the flags with the button and reading bits ignored.
    EXPECT_EQ(mb::icon(mb::Information | mb::RtlReading | mb::YesNo), 64);
}

class QtMessageBoxTest : public ::testing::Test {
protected:
    // Runs show() while a timer inspects the box and presses the button at index.
    int showAndPress(const QString& prompt, int flags, const QString& title, QMessageBox::StandardButton press,
                     Shown& shown, bool closeFromFrame = false)
    {
        // Shared so the timer's lambda can fill it and it is still alive to copy once show()
        // returns.
        auto seen = std::make_shared<Shown>();
        QTimer::singleShot(0, [seen, press, closeFromFrame] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->direction = box->layoutDirection();
            for (QAbstractButton* b : box->buttons())
                seen->buttons << b->text().remove(QLatin1Char('&'));
            if (box->defaultButton())
                seen->defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
            // reject() closes the box as its frame would, with no button pressed.
            if (closeFromFrame)
                box->reject();
            else
                box->button(press)->click();
        });
        // show() blocks until the timer's press ends the box, and returns mb's code for that
        // button.
        const int answer = platform::ui::QtMessageBox().show(prompt, flags, title);
        shown = *seen;
        return answer;
    }
};

TEST_F(QtMessageBoxTest, ShowsTextIconTitleAndAnswersByButton)
{
    Shown shown;
    const int answer = showAndPress(QStringLiteral("اين سيستم وجود ندارد"),
                                    mb::YesNo | mb::Exclamation | mb::DefaultButton2 | mb::RtlReading,
                                    QStringLiteral("توجه"), QMessageBox::Yes, shown);
    EXPECT_EQ(answer, mb::Yes);
    EXPECT_EQ(shown.text, QStringLiteral("اين سيستم وجود ندارد"));
    EXPECT_EQ(shown.title, QStringLiteral("توجه"));
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.buttons.size(), 2);
    // DefaultButton2 makes No, the second of Yes and No, the default.
    EXPECT_EQ(shown.defaultButton, QStringLiteral("No")) << "the second button is the default";
    EXPECT_EQ(shown.direction, Qt::RightToLeft);
}

TEST_F(QtMessageBoxTest, EmptyTitleIsTheApplicationsAndClosingAnswersCancel)
{
    // With an empty title the box takes the application's display name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("سيستم گزارشات"));
    Shown shown;
    // Closing the box without a button answers Cancel.
    EXPECT_EQ(showAndPress(QStringLiteral("x"), mb::OkCancel | mb::Critical, QString(), QMessageBox::Ok, shown, true), mb::Cancel);
    EXPECT_EQ(shown.title, QStringLiteral("سيستم گزارشات"));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(showAndPress(QStringLiteral("x"), mb::AbortRetryIgnore, QString(), QMessageBox::Ignore, shown), mb::Ignore);
}

TEST(FileDialogFilters, ProgramFiltersBecomeQtFilters)
{
    // A description that already names its pattern is kept as is. Otherwise the ;-separated
    // patterns are added in parentheses with spaces, and pairs are joined by ;;, so
    // Excel|*.xls;*.xlsx becomes Excel (*.xls *.xlsx).
    EXPECT_EQ(platform::ui::qtFilterOf(QStringLiteral("Report Document File (*.rdf)|*.rdf")),
              QStringLiteral("Report Document File (*.rdf)"));
    EXPECT_EQ(platform::ui::qtFilterOf(QStringLiteral("Excel|*.xls;*.xlsx|All (*.*)|*.*")),
              QStringLiteral("Excel (*.xls *.xlsx);;All (*.*)"));
}

}  // namespace
