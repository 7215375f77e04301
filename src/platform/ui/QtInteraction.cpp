/*
 * Maps the program's mb flags and answer codes onto a modal QMessageBox. Program exit is carried
 * out by hiding every top-level window and leaving the event loop with the given code.
 * installWindowServices puts function-local instances of the window services into their
 * ServiceSlots, so they last for the whole run.
 */
#include "platform/ui/QtInteraction.h"

#include "platform/os/TextLog.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace platform::ui {
namespace {

// Any answer code outside the seven known ones gives NoButton.
QMessageBox::StandardButton standardButtonOf(int answer)
{
    switch (answer) {
    case mb::Ok: return QMessageBox::Ok;
    case mb::Cancel: return QMessageBox::Cancel;
    case mb::Abort: return QMessageBox::Abort;
    case mb::Retry: return QMessageBox::Retry;
    case mb::Ignore: return QMessageBox::Ignore;
    case mb::Yes: return QMessageBox::Yes;
    case mb::No: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// Only the icon part of the flags decides; any other icon value shows no icon.
QMessageBox::Icon iconOf(int flags)
{
    switch (mb::icon(flags)) {
    case mb::Critical: return QMessageBox::Critical;
    case mb::Question: return QMessageBox::Question;
    case mb::Exclamation: return QMessageBox::Warning;
    case mb::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int QtMessageBox::show(const QString& prompt, int flags, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(iconOf(flags));
    // An empty title falls back to the application's display name.
    box.setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    box.setText(prompt);
    // The program's texts are Persian: right to left whatever the flags say; the
    // right-aligned flag aligns a left-to-right text to the right as well.
    box.setLayoutDirection(Qt::RightToLeft);
    if (flags & mb::RightAligned)
        box.setTextFormat(Qt::PlainText);

    const QList<int> answers = mb::answersOf(flags);
    QList<QPushButton*> buttons;
    for (int answer : answers)
        buttons << box.addButton(standardButtonOf(answer));
    // The default is picked by position, and an index past the buttons falls back to the first:
    // for example, index 2 with only Yes and No gives Yes.
    box.setDefaultButton(buttons.value(mb::defaultButtonIndex(flags), buttons.first()));
    // Escape then counts as a click on Cancel.
    if (answers.contains(mb::Cancel))
        box.setEscapeButton(buttons[answers.indexOf(mb::Cancel)]);

    box.exec();
    // clickedButton is null, or not one of the added buttons, when the box closes another way, and
    // indexOf then gives -1.
    const int clicked = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    if (clicked >= 0)
        return answers[clicked];
    // Closed from its frame: Cancel where there is one, else the only button.
    return answers.contains(mb::Cancel) ? mb::Cancel : answers.first();
}

void QtProgramExit::exit(int code)
{
    // These are recorded before leaving the loop, so exitRequested and exitCode are already right
    // when this runs before the event loop starts.
    requested_ = true;
    code_ = code;
    log().write(QStringLiteral("Program end requested (%1)").arg(code));
    const auto windows = QApplication::topLevelWidgets();
    // Hiding takes the windows off screen at once, before the event loop actually returns.
    for (QWidget* w : windows)
        w->hide();
    QCoreApplication::exit(code);
}

void installWindowServices()
{
    // Function-local statics live until the program ends, so the slots keep pointing at live
    // objects after this returns.
    static QtMessageBox messageBox;
    static QtProgramExit programExit;
    static QtFileDialogs fileDialogs;
    static QtColorDialog colorDialog;
    ServiceSlot<MessageBox>::install(&messageBox);
    ServiceSlot<ProgramExit>::install(&programExit);
    ServiceSlot<FileDialogs>::install(&fileDialogs);
    ServiceSlot<ColorDialog>::install(&colorDialog);
}

}  // namespace platform::ui
