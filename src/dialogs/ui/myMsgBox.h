// The custom message box: up to three buttons whose captions and shortcut keys the caller picks.
#pragma once

#include "dialogs/MsgBoxState.h"
#include "platform/Platform.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace quillet {

// A modal box that writes its answer into MsgBoxState: 6, 7 or 2 for buttons 0, 1, 2, and 2 for
// Escape. The box sees key presses before its buttons do, so the caller's keys win over whatever
// has the focus; keys it does not know reach the buttons (Enter, Space, "&" accelerators).
// Closing it by its frame sets no answer. Placement is ShowMyMsgBox's job, not the box's.
class myMsgBox : public QDialog
{
    Q_OBJECT
public:
    explicit myMsgBox(MsgBoxState &state, QWidget *parent = nullptr);

    QLabel *Label1; // the message
    std::array<QPushButton *, 3> Command1 {}; // the answer buttons, indexes 0 to 2

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool answerKey(int qtKey);
    void answer(qint16 result);

    MsgBoxState &m_state;
};

// Shows the box centred over mainWindow (kept on the screen) and returns MsgBoxResult once it has
// closed. key1..key3 are Windows virtual-key codes (F2 = 113, Escape = 27, letters upper case),
// 0 for none. The caller takes its own window out of the topmost band around the call.
qint16 ShowMyMsgBox(MsgBoxState &state, QWidget *mainWindow, platform::Desktop &desktop, int buttonCount,
    const QString &message, const QString &caption0, const QString &caption1, const QString &caption2,
    int key1, int key2, int key3);

} // namespace quillet
