// The configuration dialog: the tab list and the global options.
#include "config/ui/mConfig.h"

#include "config/Autostart.h"
#include "config/ColorText.h"
#include "config/ui/AddFile.h"
#include "config/ui/DroppedFiles.h"
#include "dialogs/VirtualKey.h"
#include "shell/TabStrip.h"
#include "shell/ui/Form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

namespace {

const QLatin1String DeletedPath("DELETED");

QString designCaption()
{
    return QStringLiteral("Add/Edit items");
}

// Radio buttons of one group normally keep one of them checked; a setting outside the choices
// shows none.
void checkOnly(std::initializer_list<QRadioButton *> group, QRadioButton *checked)
{
    for (QRadioButton *button : group) {
        button->setAutoExclusive(false);
        button->setChecked(button == checked);
        button->setAutoExclusive(true);
    }
}

} // namespace

mConfig::mConfig(AppState &state, Form1 &form, platform::Desktop &desktop, const QString &programFolder)
    : QWidget(nullptr, Qt::Dialog)
    , m_state(state)
    , m_form(form)
    , m_desktop(desktop)
    , m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("mConfig"));
    setWindowTitle(designCaption());
    createControls();
    m_addFile = std::make_unique<AddFile>(state, form, desktop, programFolder, *this);
}

mConfig::~mConfig() = default;

void mConfig::createControls()
{
    List1 = new QListWidget(this);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setAcceptDrops(true);
    List1->viewport()->setAcceptDrops(true);

    auto button = [this](const char *caption, void (mConfig::*handler)()) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    mAdd = button("&Add", &mConfig::mAdd_Click);
    mEdit = button("&Edit", &mConfig::mEdit_Click);
    mDelete = button("&Delete", &mConfig::mDelete_Click);
    mUp = button("&Up", &mConfig::mUp_Click);
    mDown = button("D&own", &mConfig::mDown_Click);
    mHelp = button("&Help", &mConfig::mHelp_Click);
    ConfOK = button("O&K", &mConfig::ConfOK_Click);
    mQuit = button("&Quit", &mConfig::mQuit_Click);

    PosFrame = new QGroupBox(QStringLiteral("Position"), this);
    pLeft = new QRadioButton(QStringLiteral("&Left"), PosFrame);
    pTop = new QRadioButton(QStringLiteral("&Top"), PosFrame);
    pRight = new QRadioButton(QStringLiteral("&Right"), PosFrame);
    pBottom = new QRadioButton(QStringLiteral("&Bottom"), PosFrame);
    auto *edges = new QGridLayout(PosFrame);
    edges->addWidget(pTop, 0, 0, 1, 2, Qt::AlignHCenter);
    edges->addWidget(pLeft, 1, 0);
    edges->addWidget(pRight, 1, 1);
    edges->addWidget(pBottom, 2, 0, 1, 2, Qt::AlignHCenter);

    Frame1 = new QGroupBox(QStringLiteral("Mouse button that starts editor:"), this);
    Option2 = new QRadioButton(QStringLiteral("Left"), Frame1);
    Option1 = new QRadioButton(QStringLiteral("Right"), Frame1);
    auto *buttons = new QHBoxLayout(Frame1);
    buttons->addWidget(Option2);
    buttons->addWidget(Option1);

    Label2 = new QLabel(QStringLiteral("Editor will cover this % of screen:"), this);
    Text2 = new QLineEdit(QStringLiteral("50"), this);
    Text2->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    Label1 = new QLabel(QStringLiteral("Hotkey= Windows key+"), this);
    Text1 = new QLineEdit(this);
    Text1->setMaximumWidth(Text2->maximumWidth());
    connect(Text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    StartWithSession = new QCheckBox(QStringLiteral("&Start with the session"), this);
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    // The entry it writes is the Linux desktops' way of starting programs at log-in.
    StartWithSession->hide();
#endif

    auto *column = new QVBoxLayout;
    for (QPushButton *b : { mAdd, mEdit, mDelete, mUp, mDown, mHelp, ConfOK })
        column->addWidget(b);
    column->addStretch();
    column->addWidget(mQuit);

    auto *top = new QHBoxLayout;
    top->addWidget(List1, 1);
    top->addLayout(column);

    auto *frames = new QHBoxLayout;
    frames->addWidget(PosFrame);
    frames->addWidget(Frame1, 0, Qt::AlignTop);

    auto *fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(Text2, 0, 1);
    fields->addWidget(Label1, 1, 0);
    fields->addWidget(Text1, 1, 1);
    fields->addWidget(StartWithSession, 2, 0, 1, 3);
    fields->setColumnStretch(2, 1);

    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(frames);
    all->addLayout(fields);
    resize(440, 460);

    // The window acts on its keys whichever control has the focus.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void mConfig::Show()
{
    if (m_unloading) {
        // The reload that closing runs found no visible tab: stay open rather than close and reopen.
        m_reopen = true;
        return;
    }
    if (!m_loaded)
        Form_Load();
    show();
    raise();
    activateWindow();
}

void mConfig::place()
{
    // Twips to the device-independent pixels widgets are placed in, as the main window does it.
    const double tppX = m_desktop.twipsPerPixelX() * devicePixelRatioF();
    double left = m_form.windowTwips().left;
    if (m_state.Settings.Position == 3) {
        // The window's left edge lies at the right side of the screen; open half-way across instead.
        const double screenWidth = m_desktop.screenPixels().width() * m_desktop.twipsPerPixelX();
        left = screenWidth / 2 - m_state.Settings.LineSize;
    }
    move(int(std::lround(left / tppX)), 0);
}

void mConfig::Form_Load()
{
    place();

    List1->clear();
    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        auto *line = new QListWidgetItem(m_form.Label3[i]->text(), List1);
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        line->setCheckState(m_state.TabEntry[i].Visible ? Qt::Checked : Qt::Unchecked);
    }

    const qint16 position = m_state.Settings.Position;
    checkOnly({ pLeft, pTop, pRight, pBottom },
        position == 1       ? pLeft
            : position == 2 ? pTop
            : position == 3 ? pRight
            : position == 4 ? pBottom
                            : nullptr);
    Text1->setText(m_state.Settings.Hotkey);
    setWindowTitle(designCaption()
        + QStringLiteral("  (Quillet version:%1.%2.%3)")
              .arg(QuilletVersion::Major)
              .arg(QuilletVersion::Minor)
              .arg(QuilletVersion::Revision));
    Text2->setText(m_state.Settings.ScreenCoverage == 0 ? QStringLiteral("50")
                                                        : QString::number(m_state.Settings.ScreenCoverage));
    checkOnly({ Option2, Option1 }, m_state.Settings.MouseButton == 1 ? Option2 : Option1);
    StartWithSession->setChecked(autostartEnabled());
    m_loaded = true;
}

int mConfig::highlightedIndex() const
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    return selected.isEmpty() ? -1 : List1->row(selected.first());
}

int mConfig::markedCount() const
{
    int marked = 0;
    for (int i = 0; i < List1->count(); ++i)
        marked += List1->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return marked;
}

bool mConfig::lineMarked(int index) const
{
    const QListWidgetItem *line = List1->item(index);
    return line && line->checkState() == Qt::Checked;
}

void mConfig::Form_KeyUp(int keyCode)
{
    if (keyCode == 112) // F1
        mAdd_Click();
    else if (keyCode == 27) // Escape
        close();
}

void mConfig::mAdd_Click()
{
    m_addFile->ensureLoaded();
    m_addFile->EditMode = false;
    m_addFile->showModal();
}

void mConfig::mAdd_MouseUp(int button)
{
    if (button != 2)
        return;
    const QString path
        = QDir::toNativeSeparators(QDir(m_programFolder).filePath(QStringLiteral("Quillet.cfg")));
    if (!m_desktop.shellOpen(path))
        m_desktop.messageBox(QStringLiteral("Could not open ") + path + QStringLiteral(" in a text editor."));
}

void mConfig::mEdit_Click()
{
    const int k = highlightedIndex();
    if (markedCount() == 0 || k < 0 || k > m_state.LastTabIndex || k >= MaxTabs)
        return;
    if (List1->item(k)->text() == DeletedPath)
        return;
    TabEntry &tab = m_state.TabEntry[k];
    AddFile &entry = *m_addFile;
    entry.ensureLoaded();
    // Preparing the dialog is not the user ticking the box: no password question here.
    const QSignalBlocker quiet(entry.Encryption);
    entry.Text1->setText(tab.FilePath);
    entry.Text2->setText(m_form.Label3[k]->text());
    entry.EditMode = true;
    entry.Check1->setChecked(tab.AskToSave);
    entry.setSampleBackColor(colorValue(tab.BackColor).value_or(0));
    if (!tab.TextColor.contains(u'-'))
        tab.TextColor = QStringLiteral("0-0-0");
    entry.setSampleTextColor(colorValue(tab.TextColor).value_or(0));
    entry.Check2->setChecked(tab.FileType == QLatin1String("txt"));
    if (tab.Encrypted)
        entry.Encryption->setChecked(true);
    entry.showModal();
}

bool mConfig::releaseTab(int index)
{
    if (m_state.CurrentTab != index)
        return true;
    // The editor's text would otherwise be saved later under whatever entry holds this index then.
    m_form.EditorHide();
    if (m_state.TextChanged && m_state.CurrentTab == index)
        return false;
    m_state.CurrentTab = -1;
    return true;
}

void mConfig::mDelete_Click()
{
    const int k = highlightedIndex();
    if (markedCount() == 0 || k < 0 || k > m_state.LastTabIndex || k >= MaxTabs)
        return;
    const auto answer = m_desktop.messageBox(
        QStringLiteral("Are you sure? (Pressing Yes will delete the list entry, not the file!)"),
        platform::Desktop::Buttons::YesNo);
    if (answer != platform::Desktop::Answer::Yes || !releaseTab(k))
        return;
    m_form.Label3[k]->setText(QString());
    m_form.Label3[k]->hide();
    TabEntry &tab = m_state.TabEntry[k];
    tab.Description.clear();
    tab.FilePath = DeletedPath;
    tab.FileType.clear();
    tab.BackColor.clear();
    tab.TextColor.clear();
    tab.CaretPos = 0;
    tab.Bookmarks.clear();
    List1->item(k)->setText(DeletedPath);
}

void mConfig::swapEntries(int a, int b)
{
    std::swap(m_state.TabEntry[a], m_state.TabEntry[b]);
    // Only the captions change places: the reload after closing colours the labels anew.
    QLabel *labelA = m_form.Label3[a];
    QLabel *labelB = m_form.Label3[b];
    const QString caption = labelA->text();
    labelA->setText(labelB->text());
    labelB->setText(caption);
    labelA->setToolTip(labelA->text());
    labelB->setToolTip(labelB->text());

    QListWidgetItem *lineA = List1->item(a);
    QListWidgetItem *lineB = List1->item(b);
    const QString text = lineA->text();
    const Qt::CheckState mark = lineA->checkState();
    lineA->setText(lineB->text());
    lineA->setCheckState(lineB->checkState());
    lineB->setText(text);
    lineB->setCheckState(mark);

    // A note open in the editor moves with its entry, so its next save goes to its own file.
    for (qint16 *index : { &m_state.CurrentTab, &m_state.LastRequestedTab }) {
        if (*index == a)
            *index = qint16(b);
        else if (*index == b)
            *index = qint16(a);
    }
}

void mConfig::mUp_Click()
{
    const int k = highlightedIndex();
    if (markedCount() == 0 || k <= 0 || k > m_state.LastTabIndex || k >= MaxTabs)
        return;
    swapEntries(k, k - 1);
}

void mConfig::mDown_Click()
{
    const int k = highlightedIndex();
    if (markedCount() == 0 || k < 0 || k >= List1->count() - 1 || k + 1 > m_state.LastTabIndex
        || k + 1 >= MaxTabs)
        return;
    swapEntries(k, k + 1);
}

void mConfig::List1_OLEDragDrop(const QStringList &files)
{
    if (files.isEmpty())
        return;
    // EditMode keeps its value: false unless an edit is still open, so a drop adds an entry.
    m_addFile->prepareForFile(files.first());
    m_addFile->showModeless();
}

void mConfig::Text1_Change()
{
    if (Text1->text().size() > 1)
        Text1->setText(Text1->text().left(1));
}

void mConfig::mHelp_Click()
{
    // Not mHelp: sliding the editor out saves the configuration, with changes not yet confirmed.
    if (m_form.collaborators().showHelp)
        m_form.collaborators().showHelp();
    else
        m_form.showHelpWindow();
}

void mConfig::mQuit_Click()
{
    m_form.myQuit();
}

void mConfig::ConfOK_Click()
{
    // The file keeps two digits of the coverage; anything else would come back as another number.
    bool isNumber = false;
    const int coverage = Text2->text().trimmed().toInt(&isNumber);
    if (!isNumber || coverage < 1 || coverage > 99) {
        m_desktop.messageBox(QStringLiteral("The editor can cover 1 to 99 % of the screen; \"")
            + Text2->text() + QStringLiteral("\" is not a number in that range."));
        Text2->setFocus();
        Text2->selectAll();
        return;
    }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The session starts the binary that runs now, wherever it was installed.
    const WriteResult autostart
        = setAutostart(StartWithSession->isChecked(), QCoreApplication::applicationFilePath());
    if (!autostart.ok) {
        m_desktop.messageBox(QStringLiteral("Could not change the autostart entry: ") + autostart.error);
        return;
    }
#endif

    const int last = std::min<int>(m_state.LastTabIndex, MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        TabEntry &tab = m_state.TabEntry[i];
        if (tab.FilePath == DeletedPath)
            continue;
        const bool marked = lineMarked(i);
        if (!tab.Visible && marked)
            m_form.BackItUp(qint16(i));
        tab.Visible = marked;
    }

    if (pLeft->isChecked())
        m_state.Settings.Position = 1;
    else if (pTop->isChecked())
        m_state.Settings.Position = 2;
    else if (pRight->isChecked())
        m_state.Settings.Position = 3;
    else if (pBottom->isChecked())
        m_state.Settings.Position = 4;
    m_state.Settings.Hotkey = Text1->text().toUpper();
    m_state.Settings.ScreenCoverage = qint16(coverage);
    m_state.Settings.MouseButton = Option2->isChecked() ? 1 : 2;

    // A password held now was asked for by the entry dialog's "Encrypted" box. The file keeps no
    // such flag, only the ".enc" path, so the choice is carried out before the save and the reload
    // that follows, which would otherwise forget it and leave the note unencrypted.
    if (m_form.session().known())
        m_form.session().reEncryptAll();
    // Closing reloads the file; when it could not be written that would undo the user's changes.
    if (!m_form.SaveConfig(ConfigSaveOrigin::ConfigDialog))
        return;

    if (List1->count() > 0)
        close();
}

void mConfig::closeEvent(QCloseEvent *event)
{
    if (m_state.ClosingFlag == QLatin1String("True")) {
        // The whole program is ending: nothing to reload.
        m_addFile->close();
        m_loaded = false;
        event->accept();
        return;
    }
    Form_Unload(event);
}

void mConfig::Form_Unload(QCloseEvent *event)
{
    if (m_unloading) {
        event->ignore();
        return;
    }
    // The reload empties the editor. A note open there is saved first; one that could not be saved
    // keeps the dialog open, since reloading would throw its edits away.
    if (m_state.CurrentTab != -1 && (m_state.TextChanged || m_state.EditorShown)) {
        m_form.EditorHide();
        if (m_state.TextChanged && m_state.CurrentTab != -1) {
            event->ignore();
            return;
        }
    }
    // The entry dialog writes into this dialog's list and the tab list the reload replaces.
    m_addFile->close();

    m_unloading = true;
    m_reopen = false;
    m_form.LoadConfig();
    m_unloading = false;

    if (m_state.LastTabIndex == -1) {
        m_loaded = false;
        event->accept();
        // No entry at all: the program ends, through the main window's own unload so that the
        // hotkey is released and every other window closed.
        m_form.close();
        return;
    }
    if (m_reopen) {
        m_reopen = false;
        Form_Load();
        event->ignore();
        return;
    }
    m_loaded = false;
    event->accept();
}

void mConfig::notePress(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return;
    auto *key = static_cast<QKeyEvent *>(event);
    const int keyCode = virtualKeyFromQtKey(key->key());
    if (!key->isAutoRepeat() && (keyCode == 27 || keyCode == 112))
        m_keyDown = keyCode;
}

bool mConfig::isWindowKey(QEvent *event) const
{
    if (event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int keyCode = virtualKeyFromQtKey(key->key());
    return !key->isAutoRepeat() && (keyCode == 27 || keyCode == 112) && keyCode == m_keyDown;
}

void mConfig::keyPressEvent(QKeyEvent *event)
{
    notePress(event);
    QWidget::keyPressEvent(event);
}

void mConfig::keyReleaseEvent(QKeyEvent *event)
{
    if (isWindowKey(event)) {
        m_keyDown = 0;
        Form_KeyUp(virtualKeyFromQtKey(event->key()));
    }
    QWidget::keyReleaseEvent(event);
}

bool mConfig::eventFilter(QObject *watched, QEvent *event)
{
    notePress(event);
    if (isWindowKey(event)) {
        m_keyDown = 0;
        // Taken here, before the control with the focus: a line edit would keep the release.
        Form_KeyUp(virtualKeyFromQtKey(static_cast<QKeyEvent *>(event)->key()));
        return true;
    }
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched == mAdd && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            mAdd_MouseUp(2);
            return true;
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == List1->viewport()) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (droppedFiles(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        return false;
    case QEvent::Drop:
        if (watched == List1->viewport()) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = droppedFiles(drop->mimeData());
            if (!files.isEmpty()) {
                drop->acceptProposedAction();
                // Not inside the drag-and-drop loop of the application the files came from.
                QTimer::singleShot(0, this, [this, files] { List1_OLEDragDrop(files); });
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

namespace {

// Lets the main window open the dialogs, each time through `get`.
void wireDialogs(Form1 &form, const std::function<mConfig &()> &get)
{
    Form1::Collaborators &collaborators = form.collaborators();
    collaborators.showConfigDialog = [get] { get().Show(); };
    collaborators.showTabDialogForFile = [get](const QString &path) {
        AddFile &entry = get().addFile();
        entry.prepareForFile(path);
        entry.EditMode = false;
        entry.showModal();
    };
}

std::unique_ptr<mConfig> makeDialogs(
    Form1 &form, AppState &state, platform::Desktop &desktop, const QString &programFolder)
{
    auto dialog = std::make_unique<mConfig>(state, form, desktop, programFolder);
    // While either is open the tab list is being edited: nothing from outside may load a note or
    // reload the configuration under it.
    form.gate().watchDialog(dialog.get());
    form.gate().watchDialog(&dialog->addFile());
    return dialog;
}

} // namespace

std::unique_ptr<mConfig> installConfigDialogs(
    Form1 &form, AppState &state, platform::Desktop &desktop, const QString &programFolder)
{
    auto dialog = makeDialogs(form, state, desktop, programFolder);
    mConfig *config = dialog.get();
    wireDialogs(form, [config]() -> mConfig & { return *config; });
    return dialog;
}

void installConfigDialogsOnDemand(Form1 &form, AppState &state, platform::Desktop &desktop,
    const QString &programFolder, std::unique_ptr<mConfig> &slot)
{
    wireDialogs(form, [&form, &state, &desktop, programFolder, &slot]() -> mConfig & {
        if (!slot)
            slot = makeDialogs(form, state, desktop, programFolder);
        return *slot;
    });
}

} // namespace quillet
