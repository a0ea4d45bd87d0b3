#include "shell/ui/Form1.h"

#include "config/ColorText.h"
#include "config/ui/ColorPicker.h"
#include "crypto/TabFileCrypto.h"
#include "crypto/ui/SessionHost.h"
#include "documents/ui/RichTextBox.h"
#include "richtext/clsRTFtable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace quillet {

namespace {

constexpr int HotkeyId = 95;
constexpr int ModWin = 8;
constexpr float Frame1Width = 4392;
constexpr float Frame1Height = 255;

// A tab's colour text as a colour; an unreadable one is black.
QColor colorFromText(const QString &text)
{
    return qColorFromRgb(colorValue(text).value_or(0));
}

void setBackground(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

Form1::Form1(AppState &state, platform::Platform platform, const QString &programFolder, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_gatedDesktop(platform.desktop, m_gate)
    , m_platform { m_gatedDesktop, platform.windows, platform.hotkey, platform.instance }
    , m_configStore(programFolder)
    , m_programFolder(programFolder)
{
    // The main window's caption since the first release; it has no title bar, so only tools see it.
    setWindowTitle(QStringLiteral("Scriva"));
    // A 2 px line says nothing by itself: its tool tip names the note. Qt shows tool tips only
    // over the active window unless told otherwise, and the strip is rarely active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    createSession();
    createControls();
    connect(&m_gate, &EventGate::raiseRequested, this, &Form1::raiseOpenQuestion);
    connect(&m_gate, &EventGate::questionsClosed, this, &Form1::restoreKeyboard);
}

Form1::~Form1() = default;

void Form1::createControls()
{
    Text1 = new LinkItem(this);
    connect(Text1, &LinkItem::textChanged, this, [this] { Text1_Change(); });

    TimerQuit = new QTimer(this);
    TimerQuit->setInterval(100);
    connect(TimerQuit, &QTimer::timeout, this, [this] {
        TimerQuit->stop();
        // A question still open is answered first; then the program goes.
        m_gate.post(
            EventGate::Busy::Defer, [this] { TimerQuit_Timer(); }, QStringLiteral("unload"));
    });
    Timer1 = new QTimer(this);
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setInterval(60000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });

    for (int i = 0; i < MaxTabs; ++i) {
        Label3[i] = new QLabel(QStringLiteral("Label3"), this);
        Label3[i]->hide();
        Label3[i]->setMouseTracking(true); // the quit marker's tool tip names the tab under the pointer
        Label3[i]->installEventFilter(this);
    }
    Label1 = new QLabel(QStringLiteral("label1"), this);
    Label1->setToolTip(QStringLiteral("Configure"));
    Label1->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("QUIT (delete cfg manually)"), this);
    Label2->setToolTip(QStringLiteral("Exit"));
    Label2->installEventFilter(this);
}

void Form1::buildEditorOnceExposed(int triesLeft)
{
    // Posted work runs before the event loop hands the map request to the window system, so
    // building at once would still hold the strip back; wait until the window is really shown
    // (or about 200 ms at most, for a window system that never says so).
    QTimer::singleShot(triesLeft == 20 ? 0 : 10, this, [this, triesLeft] {
        const bool exposed = windowHandle() && windowHandle()->isExposed();
        if (exposed || triesLeft <= 0)
            ensureEditor();
        else if (!rtfData)
            buildEditorOnceExposed(triesLeft - 1);
    });
}

void Form1::ensureEditor()
{
    if (rtfData)
        return;
    rtfData = new RichTextBox(this);
    rtfData->hide();
    if (m_initialRightMargin)
        rtfData->setRightMargin(m_initialRightMargin);
    connect(rtfData, &RichTextBox::Change, this, [this] { m_state.TextChanged = true; });
    connect(
        rtfData, &RichTextBox::KeyDown, this,
        [this](int &keyCode, int shift) { rtfData_KeyDown(keyCode, shift); }, Qt::DirectConnection);
    connect(rtfData, &RichTextBox::MouseUp, this,
        [this](int button, int shift, int, int) { rtfData_MouseUp(button, shift); });
    rtfData->viewport()->installEventFilter(this);
    // Pointing at the shown editor is enough to type into it: no click that would move the caret.
    connect(rtfData, &RichTextBox::MouseMove, this, [this](int, int, int, int) {
        if (isVisible() && !isActiveWindow()) {
            m_platform.windows.forceForeground(this);
            rtfData->setFocus();
        }
    });
    rtfData->installEventFilter(this);
    Label4 = new QLabel(QStringLiteral("Label4"), this);
    Label4->hide();
    Label4->setAutoFillBackground(true);
    Label4->installEventFilter(this);

    Frame1 = new QFrame(this);
    Frame1->hide();
    Frame1->installEventFilter(this);
    Frame1->setToolTip(QStringLiteral("RClick go to bottom, LClick top, shift Lclick undo"));
    createFrameButtons();

    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    // Off the visible area: it exists to hold the keyboard focus while only the strip shows.
    Command1->setGeometry(-100, -100, 10, 10);
    Command1->show();
    Command1->installEventFilter(this);

    if (m_layoutApplied)
        placeEditorControls();
    if (!m_state.EditorShown && isActiveWindow())
        Command1->setFocus();

    // Backups copy every visible note; the strip need not wait for them, but no note is opened
    // before they are made (every load builds the editor first).
    if (!m_backupsMade) {
        m_backupsMade = true;
        BackItUp(-1);
    }
}

void Form1::Form_Load()
{
    m_state.ClosingFlag = QStringLiteral("False");
    GetWorkArea();
    m_frame1Width = Frame1Width;
    setBackground(this, Qt::black, Qt::black);

    Label1->setText(QString());
    for (QLabel *label : Label3) {
        label->setText(QString());
        label->setAcceptDrops(true);
    }
    const QColor windowText = palette().color(QPalette::WindowText);
    setBackground(Label2, windowText, palette().color(QPalette::Window));
    setBackground(Label1, windowText, windowText);
    placeControl(Label1, { 0, 0, 100, 100 });

    m_state.HotkeyRegistered = false;
    LoadConfig();

    if (m_state.Settings.WrapLines) {
        m_initialRightMargin = 300000;
        if (rtfData)
            rtfData->setRightMargin(300000);
    }
}

void Form1::showStrip()
{
    m_platform.windows.makeStrip(this);
    show();
    m_platform.windows.setTopmost(this, true);
    Form_Activate();
    // Text widgets start the font machinery, which costs as much again as putting up the strip;
    // build them, and make the backups, once the strip is on screen instead of before.
    buildEditorOnceExposed(20);
}

void Form1::GetWorkArea()
{
    const QRect area = m_platform.desktop.workAreaPixels();
    const double tppX = m_platform.desktop.twipsPerPixelX();
    const double tppY = m_platform.desktop.twipsPerPixelY();
    m_state.WorkLeft = qRound(area.left() * tppX);
    m_state.WorkTop = qRound(area.top() * tppY);
    m_state.WorkWidth = qRound(area.width() * tppX);
    m_state.WorkHeight = qRound(area.height() * tppY);
}

LayoutInput Form1::layoutInput() const
{
    LayoutInput in;
    in.workWidth = m_state.WorkWidth;
    in.workHeight = m_state.WorkHeight;
    in.lineSize = m_state.Settings.LineSize;
    in.coverage = m_state.Settings.ScreenCoverage;
    in.position = m_state.Settings.Position;
    in.visibleTabCount = m_state.VisibleTabCount;
    in.lastTabIndex = m_state.LastTabIndex;
    for (int i = 0; i < MaxTabs; ++i)
        in.visible[i] = m_state.TabEntry[i].Visible;
    return in;
}

void Form1::LoadConfig()
{
    GetWorkArea();
    const ConfigLoadReport report = m_configStore.load(m_state, rtfData ? rtfData->Text() : QString());
    if (report.failed)
        qWarning("Quillet: %s", qUtf8Printable(report.faultReason));
    // A file with a mistake still gives the tabs read before it, along the configured edge, with the
    // configuration square and F4 there to put it right.
    applyTabLabels();
    if (report.openConfigDialog && m_collaborators.showConfigDialog)
        m_collaborators.showConfigDialog();
    applyLayout();
    registerHotkey();
    m_session->adoptDecryptedFiles();

    // What the editor held is not saved here: the loader always leaves an empty editor.
    if (rtfData)
        rtfData->setText(QString());
    m_state.CurrentTab = -1;
    m_state.TextChanged = false;

    if (!report.message.isEmpty())
        showMessage(report.message);
}

void Form1::applyTabLabels()
{
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        const TabEntry &tab = m_state.TabEntry[i];
        Label3[i]->setText(tab.Description);
        Label3[i]->setToolTip(tab.Description);
        // Caption and background in one colour: a plain bar whose description is the tool tip.
        const QColor color = colorFromText(tab.BackColor);
        setBackground(Label3[i], color, color);
    }
    // Slots above the list keep nothing a user could press: a stale coloured line is a trap.
    for (int i = last + 1; i < MaxTabs; ++i) {
        Label3[i]->hide();
        Label3[i]->setEnabled(false);
    }
    Q_EMIT tabListChanged();
}

void Form1::applyLayout()
{
    m_layout = layoutForPosition(layoutInput());
    placeWindow(m_layout.window);
    for (int i = 0; i < MaxTabs; ++i) {
        const TabSlot &slot = m_layout.tabs[i];
        if (slot.placement == TabPlacement::Placed) {
            placeControl(Label3[i], slot.rect);
            Label3[i]->setEnabled(true);
            Label3[i]->show();
        } else if (slot.placement == TabPlacement::Hidden) {
            Label3[i]->hide();
            Label3[i]->setEnabled(false);
        }
    }
    placeControl(Label1, m_layout.label1);
    placeControl(Label2, m_layout.label2);
    Label1->show();
    Label2->show();
    m_layoutApplied = true;
    if (rtfData)
        placeEditorControls();
}

void Form1::placeEditorControls()
{
    placeControl(Label4, m_layout.label4);
    placeControl(rtfData, m_layout.editor);
    placeControl(Frame1,
        { m_layout.label4.width - m_frame1Width - 300, m_layout.frame1Top, m_frame1Width, Frame1Height });
    placeFrameButtons();
    Label4->show();
    Frame1->show();
    rtfData->show();
    // On the right and bottom edges the tab lines reach into the grown window; the editor and its
    // bar lie over them.
    rtfData->raise();
    Label4->raise();
    Frame1->raise();
}

void Form1::registerHotkey()
{
    const QString key = m_state.Settings.Hotkey;
    if (key.isEmpty() || m_state.HotkeyRegistered)
        return;
    using Registration = platform::GlobalHotkey::Registration;
    const QString unusable = unusableHotkeyMessage(key);
    if (!unusable.isEmpty()) {
        showMessage(unusable);
    } else {
        switch (m_platform.hotkey.registerHotkey(HotkeyId, key.at(0))) {
        case Registration::Registered:
            break;
        case Registration::Taken:
            showMessage(hotkeyTakenMessage(key));
            break;
        case Registration::NotPossible:
            showMessage(hotkeyNotPossibleMessage(key));
            break;
        }
    }
    // A desktop that asks its user answers later; a refusal there is told like NotPossible, from
    // the event queue, and only once: the key registered at start-up is the one it names.
    connect(&m_platform.hotkey, &platform::GlobalHotkey::refused, this, [this, key](int id) {
        if (id != HotkeyId)
            return;
        m_gate.post(
            EventGate::Busy::Defer, [this, key] { showMessage(hotkeyNotPossibleMessage(key)); },
            QStringLiteral("hotkey refused"));
    });
    // The key arrives in a native event filter: only recorded there, handled from the event queue.
    // While a question is open it brings that question forward instead of stacking another.
    connect(&m_platform.hotkey, &platform::GlobalHotkey::activated, this,
        [this](int id, int modifiers, int keyCode) {
            const QString key = m_state.Settings.Hotkey;
            if (id != HotkeyId || modifiers != ModWin || key.isEmpty() || keyCode != key.at(0).unicode())
                return;
            m_gate.post(EventGate::Busy::Raise, [this] {
                // Not a toggle: it opens the last requested tab, or only gives the editor the focus back.
                ensureEditor();
                if (!m_state.EditorShown)
                    LoadData(m_state.LastRequestedTab);
                if (m_state.EditorShown) {
                    m_platform.windows.forceForeground(this);
                    rtfData->setFocus();
                }
            });
        });
    m_state.HotkeyRegistered = true;
}

bool Form1::SaveConfig(ConfigSaveOrigin origin)
{
    if (m_configWritesHeld)
        return true;
    // While the password is known, the file gets a fresh check of it.
    const WriteResult result = m_configStore.save(m_state, makePasswordVerifier, origin);
    if (!result.ok)
        showMessage(QStringLiteral("Could not save the configuration: ") + result.error);
    return result.ok;
}

void Form1::placeWindow(const TwipsRect &rect)
{
    m_windowTwips = rect;
    // The desktop counts twips per device pixel; widgets are placed in device-independent pixels,
    // devicePixelRatio device pixels each (2 on a 192 DPI screen).
    const double tppX = m_platform.desktop.twipsPerPixelX() * devicePixelRatioF();
    const double tppY = m_platform.desktop.twipsPerPixelY() * devicePixelRatioF();
    const int left = int(std::lround(rect.left / tppX));
    const int top = int(std::lround(rect.top / tppY));
    const int width = std::max(1, int(std::lround(rect.width / tppX)));
    const int height = std::max(1, int(std::lround(rect.height / tppY)));
    m_platform.windows.placeWindow(this, QRect(left, top, width, height));
}

void Form1::placeControl(QWidget *control, const TwipsRect &rect)
{
    const double tppX = m_platform.desktop.twipsPerPixelX() * control->devicePixelRatioF();
    const double tppY = m_platform.desktop.twipsPerPixelY() * control->devicePixelRatioF();
    control->setGeometry(int(std::lround(rect.left / tppX)), int(std::lround(rect.top / tppY)),
        std::max(1, int(std::lround(rect.width / tppX))), std::max(1, int(std::lround(rect.height / tppY))));
}

void Form1::EditorShow()
{
    ensureEditor();
    const qint32 oldWidth = m_state.WorkWidth;
    const qint32 oldHeight = m_state.WorkHeight;
    GetWorkArea();
    if (m_state.WorkWidth != oldWidth || m_state.WorkHeight != oldHeight) {
        if (m_state.TextChanged && m_state.CurrentTab != -1)
            applyLayout(); // reloading would empty the editor and lose what was typed
        else
            LoadConfig();
    }
    if (m_state.CurrentTab == -1) {
        LoadData(m_state.LastRequestedTab);
        if (m_state.EditorShown && m_state.CurrentTab != -1)
            return; // the load slid the editor in
    }

    placeWindow(shownWindowRect(m_windowTwips, layoutInput()));

    const bool rtf = m_state.CurrentTab >= 0 && m_state.CurrentTab < MaxTabs
        && m_state.TabEntry[m_state.CurrentTab].FileType.toLower() == QLatin1String("rtf");
    for (QPushButton *button : formattingButtons)
        button->setVisible(rtf);

    m_state.EditorShown = true;
    // Under some window managers the grown window is not given the keyboard by itself.
    if (isVisible() && !isActiveWindow())
        m_platform.windows.forceForeground(this);
    rtfData->setFocus();
}

void Form1::EditorHide()
{
    qint16 K = 0;
    DoIsave(K);
    if (!m_state.EditorShown)
        return;
    placeWindow(hiddenWindowRect(m_windowTwips, layoutInput()));
    // Keys that still reach the strip must not type into the note out of sight: Command1 holds
    // the focus while the editor is hidden.
    if (Command1)
        Command1->setFocus();
    m_platform.windows.reshowWithoutActivation(this);
    m_platform.windows.setTopmost(this, true);
    m_state.EditorShown = false;
}

bool Form1::saveBeforeQuit()
{
    // Hiding saves the note, and tries again to save edits an earlier failed save left behind.
    EditorHide();
    if (!m_state.TextChanged || m_state.CurrentTab == -1)
        return true;
    // The save failed and said why; quitting now would throw the edits away.
    EditorShow();
    return false;
}

void Form1::myQuit()
{
    if (!saveBeforeQuit())
        return;
    m_platform.windows.setTopmost(this, false);
    qint16 answer = 0;
    {
        const auto open = m_gate.hold();
        answer = ShowMyMsgBox(m_msgBox, this, m_platform.desktop, 2, QStringLiteral("Really quit?"),
            QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0, 0, 0);
    }
    m_platform.windows.setTopmost(this, true);
    if (answer == 6)
        close();
}

void Form1::receiveHandOver(const QString &message)
{
    const QString showEditor = QStringLiteral("hand-over aa");
    using Busy = EventGate::Busy;
    Busy whileBusy = Busy::Ignore;
    QString key;
    if (message == QLatin1String("/quit")) {
        // A launch that only wants the running one gone must not first open a note (and perhaps
        // ask for its password): the "aa" it sent ahead is dropped while it waits.
        m_gate.cancel(showEditor);
        whileBusy = Busy::Defer;
    } else if (message == QLatin1String("aa")) {
        whileBusy = Busy::Raise;
        key = showEditor;
    }
    m_gate.post(
        whileBusy,
        [this, message] {
            if (Text1->text() == message)
                Text1->setText(QString()); // a repeated message is a new change
            Text1->setText(message);
        },
        key);
}

void Form1::Text1_Change()
{
    if (windowTitle() == QLatin1String("TEMP-quillet"))
        return;
    const QString text = Text1->text();
    if (text == QLatin1String("/quit")) {
        if (saveBeforeQuit())
            TimerQuit->start();
    } else if (text == QLatin1String("aa")) {
        EditorShow();
        if (m_state.EditorShown) {
            m_platform.windows.forceForeground(this);
            rtfData->setFocus();
        }
    }
}

void Form1::raiseOpenQuestion()
{
    QWidget *open = QApplication::activeModalWidget();
    if (!open)
        open = qobject_cast<QWidget *>(m_gate.newestDialog());
    if (!open)
        return; // a pass at work: there is nothing to answer yet
    open->raise();
    open->activateWindow();
    m_platform.windows.forceForeground(open);
}

void Form1::restoreKeyboard()
{
    if (!rtfData || m_unloading)
        return;
    // The question was ours and had the keyboard: like any dialog, it gives it back to the window
    // it came from, unless another window of ours has already taken it.
    if (!QApplication::activeWindow() || isActiveWindow())
        m_platform.windows.forceForeground(this);
    if (m_state.EditorShown)
        rtfData->setFocus();
    else
        Command1->setFocus(); // keys on the strip must not type into the hidden note
}

void Form1::Timer1_Timer()
{
    ensureEditor();
    m_state.EditorShown = true;
    Timer1->stop();
    rtfData->setFocus();
}

void Form1::TimerQuit_Timer()
{
    TimerQuit->stop();
    close();
}

void Form1::Form_Activate()
{
    m_platform.windows.setTopmost(this, true);
    if (!rtfData)
        return; // the editor is built right after the strip appears and takes the focus then
    if (m_state.EditorShown)
        rtfData->setFocus();
    else
        Command1->setFocus();
}

void Form1::changeEvent(QEvent *event)
{
    // Keys pressed while another window had the keyboard are not ours to finish.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_shiftAtPress.clear();
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
    Q_EMIT unloaded();
}

void Form1::Form_Unload()
{
    if (m_unloading)
        return;
    m_unloading = true;
    m_unloadHold = m_gate.hold();
    m_state.ClosingFlag = QStringLiteral("True");
    // Nothing decrypted stays on disk once the program is gone.
    m_session->reEncryptAll();
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it != this && (*it)->isVisible())
            (*it)->close();
    }
    if (m_state.HotkeyRegistered)
        m_platform.hotkey.unregisterHotkey(HotkeyId);
}

int Form1::showMessage(const QString &text)
{
    m_platform.windows.setTopmost(this, false);
    const auto answer = m_platform.desktop.messageBox(text);
    m_platform.windows.setTopmost(this, true);
    return int(answer);
}

} // namespace quillet
