// The custom message box.
#include "dialogs/ui/myMsgBox.h"

#include "dialogs/MsgBoxGeometry.h"
#include "dialogs/VirtualKey.h"
#include "dialogs/ui/Twips.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace quillet {

namespace {

constexpr int EscapeKey = 27;

} // namespace

myMsgBox::myMsgBox(MsgBoxState &state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("myMsgBox"));
    setWindowTitle(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // A question: a title and a close button (closing answers nothing), nothing to minimise or
    // maximise. Quillet's own window lives in the topmost band; a question must come up above it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowStaysOnTopHint);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->installEventFilter(this);

    static constexpr std::array<qint16, 3> results { msgbox::FirstButtonResult, msgbox::SecondButtonResult,
        msgbox::ThirdButtonResult };
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->installEventFilter(this);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { answer(results[i]); });
    }
}

bool myMsgBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && answerKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void myMsgBox::keyPressEvent(QKeyEvent *event)
{
    if (answerKey(event->key()))
        return;
    QDialog::keyPressEvent(event);
}

bool myMsgBox::answerKey(int qtKey)
{
    const int key = virtualKeyFromQtKey(qtKey);
    if (key == 0)
        return false; // 0 in MsgBoxKey* means "no key", so an unmapped key must never match it
    if (key == m_state.MsgBoxKey1)
        answer(msgbox::FirstButtonResult);
    else if (key == m_state.MsgBoxKey2)
        answer(msgbox::SecondButtonResult);
    else if (key == m_state.MsgBoxKey3 || key == EscapeKey)
        answer(msgbox::ThirdButtonResult);
    else
        return false;
    return true;
}

void myMsgBox::answer(qint16 result)
{
    m_state.MsgBoxResult = result;
    accept();
}

qint16 ShowMyMsgBox(MsgBoxState &state, QWidget *mainWindow, platform::Desktop &desktop, int buttonCount,
    const QString &message, const QString &caption0, const QString &caption1, const QString &caption2,
    int key1, int key2, int key3)
{
    myMsgBox box(state, mainWindow);
    if (mainWindow)
        box.setWindowIcon(mainWindow->windowIcon());

    const qreal ratio = mainWindow ? mainWindow->devicePixelRatioF() : qGuiApp->devicePixelRatio();
    const dialogs::TwipsScale scale(desktop, ratio);

    // The buttons sit right under the message, however many lines it takes.
    box.Label1->setText(message);
    const int textHeight = box.Label1->heightForWidth(scale.toWidgetX(msgbox::LabelRect.width()));
    const msgbox::Layout layout = msgbox::layoutFor(scale.toTwips(QRect(0, 0, 0, textHeight)).height());
    // The buttons as wide as the widest caption needs, never narrower than the design's, and the
    // box widened to hold them.
    const std::array<QString, 3> captions { caption0, caption1, caption2 };
    QSize buttonSize = msgbox::ButtonSize;
    for (int i = 0; i < std::clamp(buttonCount, 1, 3); ++i) {
        box.Command1[i]->setText(captions[i]);
        buttonSize.setWidth(std::max(
            buttonSize.width(), scale.toTwips(QRect(QPoint(), box.Command1[i]->sizeHint())).width()));
    }
    const QSize boxSize(
        msgbox::boxWidthFor(buttonCount, buttonSize.width(), layout.box.width()), layout.box.height());
    box.setFixedSize(scale.toWidget(QRect(QPoint(), boxSize)).size());
    box.Label1->setGeometry(scale.toWidget(layout.label));
    const msgbox::ButtonRow row = msgbox::buttonRow(buttonCount, boxSize.width(), buttonSize.width());
    for (int i = 0; i < 3; ++i) {
        box.Command1[i]->setGeometry(
            scale.toWidget(QRect(QPoint(row.left[i], layout.buttonTop), buttonSize)));
        box.Command1[i]->setText(captions[i]);
        box.Command1[i]->setHidden(!row.visible[i]);
    }
    state.MsgBoxKey1 = qint16(key1);
    state.MsgBoxKey2 = qint16(key2);
    state.MsgBoxKey3 = qint16(key3);

    const QRect mainTwips = mainWindow ? scale.toTwips(mainWindow->frameGeometry()) : QRect();
    const QRect screen = desktop.screenPixels();
    const QSize screenTwips(qRound(screen.width() * desktop.twipsPerPixelX()),
        qRound(screen.height() * desktop.twipsPerPixelY()));
    const QPoint topLeft
        = msgbox::keptOnScreen(msgbox::centredOver(mainTwips, boxSize), boxSize, screenTwips);
    box.move(scale.toWidgetX(topLeft.x()), scale.toWidgetY(topLeft.y()));

    box.exec();
    return state.MsgBoxResult;
}

} // namespace quillet
