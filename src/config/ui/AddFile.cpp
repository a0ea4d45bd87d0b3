// The tab entry dialog.
#include "config/ui/AddFile.h"

#include "config/ColorText.h"
#include "config/EntryRules.h"
#include "config/ui/ColorPicker.h"
#include "config/ui/DroppedFiles.h"
#include "config/ui/mConfig.h"
#include "dialogs/VirtualKey.h"
#include "documents/FileIO.h"
#include "documents/TextEncoding.h"
#include "shell/TabStrip.h"
#include "shell/ui/Form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QLatin1String CrLf("\r\n");

QString nativeFolderPath(const QString &folder, const QString &name)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(name));
}

// A light colour: each channel 128 to 255.
qint32 randomLightColor()
{
    QRandomGenerator *random = QRandomGenerator::global();
    const auto channel = [random] { return qint32(random->generateDouble() * 128 + 128); };
    const qint32 red = channel();
    const qint32 green = channel();
    const qint32 blue = channel();
    return red + 256 * green + 65536 * blue;
}

// A new note: one line in the encoding new files are written in, CR LF at its end.
QByteArray newFileContents(const QString &name)
{
    return encodeText(QStringLiteral("New file:") + name + CrLf, newFileEncoding());
}

} // namespace

AddFile::AddFile(
    AppState &state, Form1 &form, platform::Desktop &desktop, const QString &programFolder, mConfig &config)
    : QWidget(nullptr, Qt::Dialog)
    , m_state(state)
    , m_form(form)
    , m_desktop(desktop)
    , m_programFolder(programFolder)
    , m_config(config)
{
    setObjectName(QStringLiteral("AddFile"));
    setWindowTitle(QStringLiteral("Add File"));
    createControls();
}

AddFile::~AddFile() = default;

void AddFile::createControls()
{
    Label1 = new QLabel(QStringLiteral("Description:"), this);
    Text2 = new QLineEdit(QStringLiteral("NewFile"), this);
    Text1 = new QLineEdit(this);
    Text1->setMinimumWidth(320);
    // Completes paths as they are typed, from the file system.
    auto *completer = new QCompleter(this);
    auto *files = new QFileSystemModel(completer);
    files->setRootPath(QString());
    completer->setModel(files);
    Text1->setCompleter(completer);
    mBrowse = new QPushButton(QStringLiteral("&Browse"), this);
    Label3 = new QLabel(QStringLiteral("Create new file in:"), this);
    Text3 = new QLineEdit(QStringLiteral("filename.txt"), this);
    Command2 = new QPushButton(QStringLiteral("Create && &auto name if it already exists"), this);
    Check2 = new QCheckBox(QStringLiteral("Is text file"), this);
    Check2->setChecked(true);
    Encryption = new QCheckBox(QStringLiteral("Encrypted"), this);
    Check1 = new QCheckBox(QStringLiteral("Ask to save changes"), this);
    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::Box);
    Label2 = new QLabel(QStringLiteral("This is a text sample"), Frame1);
    Label2->setFont(QFont(QStringLiteral("Arial")));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setAutoFillBackground(true);
    Label2->setMinimumHeight(40);
    auto *sample = new QVBoxLayout(Frame1);
    sample->setContentsMargins(2, 2, 2, 2);
    sample->addWidget(Label2);
    Command1 = new QPushButton(QStringLiteral("&Text Color"), this);
    mColor = new QPushButton(QStringLiteral("Background &Color"), this);
    mOK = new QPushButton(QStringLiteral("O&K"), this);
    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);

    for (QPushButton *button : { mBrowse, Command2, Command1, mColor, mOK })
        button->setAutoDefault(false);
    connect(mBrowse, &QPushButton::clicked, this, [this] { mBrowse_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(mColor, &QPushButton::clicked, this, [this] { mColor_Click(); });
    connect(mOK, &QPushButton::clicked, this, [this] { mOK_Click(); });
    // Also when the box is set from code: browsing to an encrypted file ticks it.
    connect(Encryption, &QCheckBox::toggled, this, [this] { Encryption_Click(); });

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text2, 0, 1);
    grid->addWidget(Text1, 1, 0, 1, 2);
    grid->addWidget(mBrowse, 1, 2);
    grid->addWidget(Label3, 2, 0, 1, 3);
    grid->addWidget(Text3, 3, 0, 1, 2);
    grid->addWidget(Command2, 3, 2);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(Check2);
    boxes->addWidget(Encryption);
    boxes->addWidget(Check1);
    boxes->addStretch();

    auto *colorButtons = new QVBoxLayout;
    colorButtons->addWidget(Command1);
    colorButtons->addWidget(mColor);
    auto *colors = new QHBoxLayout;
    colors->addWidget(Frame1, 1);
    colors->addLayout(colorButtons);

    auto *okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(mOK);

    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(boxes);
    all->addLayout(colors);
    all->addWidget(Line1);
    all->addLayout(okRow);
    adjustSize();

    setAcceptDrops(true);
    Text1->setAcceptDrops(true);
    // The window acts on its keys whichever control has the focus; Text1 also takes dropped files.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void AddFile::ensureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void AddFile::Form_Load()
{
    // Against the configuration dialog: flush with its right edge, its bottom at that dialog's height.
    const QRect config = m_config.frameGeometry();
    const QRect own = frameGeometry();
    move(config.left() + config.width() - own.width(), std::max(0, config.height() - own.height()));

    const QSignalBlocker quiet(Encryption);
    Text1->setText(nativeFolderPath(m_programFolder, QStringLiteral("NewFile.txt")));
    Text2->setText(QStringLiteral("NewFile"));
    Text3->setText(QStringLiteral("filename.txt"));
    Check2->setChecked(true);
    Check1->setChecked(false);
    Encryption->setChecked(false);
    Label3->setText(QStringLiteral("Create new file in: ") + QDir::toNativeSeparators(m_programFolder)
        + QDir::separator());
    m_backColor = randomLightColor();
    m_textColor = SystemButtonText;
    applySampleColors();
    EditMode = false;
    m_encryptionConfirmed.reset();
    m_escapePressed = false;
    m_loaded = true;
}

void AddFile::startInDescription()
{
    // Every opening starts in the first box, whichever had the keyboard when it last closed.
    Text2->setFocus(Qt::OtherFocusReason);
    Text2->selectAll();
}

void AddFile::showModal()
{
    ensureLoaded();
    // Qt takes a new modality only while the window is hidden.
    if (isVisible() && windowModality() != Qt::ApplicationModal)
        hide();
    setWindowModality(Qt::ApplicationModal);
    if (!isVisible()) {
        show();
        startInDescription();
    }
    raise();
    activateWindow();
}

void AddFile::showModeless()
{
    ensureLoaded();
    if (!isVisible()) {
        setWindowModality(Qt::NonModal);
        show();
        startInDescription();
    }
    raise();
    activateWindow();
}

void AddFile::setSampleBackColor(qint32 color)
{
    m_backColor = color;
    applySampleColors();
}

void AddFile::setSampleTextColor(qint32 color)
{
    m_textColor = color;
    applySampleColors();
}

void AddFile::applySampleColors()
{
    qint32 back = 0;
    qint32 text = 0;
    SystemColorToRGB(m_backColor, back);
    SystemColorToRGB(m_textColor, text);
    QPalette palette = Label2->palette();
    palette.setColor(QPalette::Window, qColorFromRgb(back));
    palette.setColor(QPalette::WindowText, qColorFromRgb(text));
    Label2->setPalette(palette);
}

void AddFile::Form_KeyUp(int keyCode)
{
    if (keyCode == 27) { // Escape
        m_escapePressed = false;
        close();
    }
}

void AddFile::prepareForFile(const QString &path)
{
    ensureLoaded();
    takeFile(path);
}

void AddFile::takeFile(const QString &path)
{
    const DroppedFileEntry entry = entryForDroppedFile(path);
    Text1->setText(entry.path);
    Text2->setText(entry.name);
    Check2->setChecked(entry.textFile);
}

void AddFile::Form_OLEDragDrop(const QStringList &files)
{
    if (!files.isEmpty())
        takeFile(files.first());
}

void AddFile::Text1_OLEDragDrop(const QStringList &files)
{
    Form_OLEDragDrop(files);
}

QString AddFile::resolvedPath(const QString &path) const
{
    // A bare file name lives in the program's folder, as the main window reads it.
    if (path.contains(u'/') || path.contains(u'\\'))
        return path;
    return QDir(m_programFolder).filePath(path);
}

int AddFile::showMessage(const QString &text)
{
    return int(m_desktop.messageBox(text));
}

void AddFile::mBrowse_Click()
{
    // A new note's file may not exist yet: the user picks its folder and types its name.
    const std::optional<QString> chosen = m_desktop.openFileName(QStringLiteral("Open File"),
        QStringLiteral("Text Files (*.txt);;Rich Text Format (*.rtf);;All Files (*)"), m_programFolder,
        platform::Desktop::FileChoice::ExistingOrNew);
    if (!chosen)
        return;
    QString path = chosen->trimmed();
    if (!QFileInfo::exists(resolvedPath(path)) && !path.toLower().contains(QLatin1String(".txt")))
        path += QLatin1String(".txt");
    Text1->setText(path);
    Text2->setText(entryForDroppedFile(path).name);
    const QString lower = path.toLower();
    Check2->setChecked(lower.contains(QLatin1String(".txt")));
    Encryption->setChecked(lower.endsWith(QLatin1String(".enc")));
}

void AddFile::Command2_Click()
{
    const QString typed = Text3->text();
    if (typed.trimmed().isEmpty() || typed.contains(u'/') || typed.contains(u'\\')) {
        showMessage(
            QStringLiteral("Type the new file's name, without a folder, beside \"Create new file in:\"."));
        return;
    }
    const QString name = freeAutoName(typed, [this](const QString &candidate) {
        return QFileInfo::exists(QDir(m_programFolder).filePath(candidate));
    });
    Text3->setText(name);
    const QString path = nativeFolderPath(m_programFolder, name);
    // Checked before the file exists, so a refused entry leaves no file behind.
    if (const QString refusal = refusalFor(name, path); !refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    const WriteResult written = writeFileAtomic(QDir(m_programFolder).filePath(name), newFileContents(name));
    if (!written.ok) {
        showMessage(QStringLiteral("Could not create ") + QDir::toNativeSeparators(written.error));
        return;
    }
    Text1->setText(path);
    Text2->setText(name);
    mOK_Click();
}

void AddFile::Command1_Click()
{
    showMessage(QStringLiteral("Changing text color will double the time it takes to load the text file!!!"));
    if (const std::optional<qint32> color = PickColor(m_desktop, m_textColor))
        setSampleTextColor(*color);
}

void AddFile::mColor_Click()
{
    if (const std::optional<qint32> color = PickColor(m_desktop, m_backColor))
        setSampleBackColor(*color);
}

void AddFile::Encryption_Click()
{
    if (!isVisible())
        return;
    // Only the choice is recorded here, and OK gives it to the entry: in add mode the highlighted
    // entry is some other tab, and in either mode Escape must leave the tab list as it was.
    const int k = m_config.highlightedIndex();
    const TabEntry *edited
        = EditMode && k >= 0 && k <= m_state.LastTabIndex && k < MaxTabs ? &m_state.TabEntry[k] : nullptr;
    // The pass slides the editor out, and that saves Quillet.cfg; the tab list in memory holds
    // what the configuration dialog has not confirmed yet, which the file must not get from here.
    const auto unconfirmed = m_form.holdConfigWrites();

    if (!m_form.session().known() && !m_form.session().ask4Pass())
        return;
    if (Encryption->isChecked()) {
        if (!m_form.session().decryptAll())
            return;
        m_encryptionConfirmed = true;
        return;
    }
    if (edited && edited->FilePath.toLower().endsWith(QLatin1String(".enc"))) {
        if (!m_form.session().decryptAll())
            return;
        // Only a path that still names the encrypted file loses the ending; another typed path is
        // the user's.
        if (Text1->text().toLower().endsWith(QLatin1String(".enc")))
            Text1->setText(Text1->text().chopped(4));
    }
    m_encryptionConfirmed = false;
}

QString AddFile::refusalFor(const QString &description, const QString &path) const
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("Choose the note's file: type its path, browse for it, or create a new one.");
    if (const QString part = configBreakingPart(description); !part.isEmpty())
        return QStringLiteral("The description cannot hold %1: Quillet.cfg would not read it back as it is.")
            .arg(part.startsWith(QLatin1String("a ")) ? part : u'"' + part + u'"');
    if (const QString part = configBreakingPart(path); !part.isEmpty())
        return QStringLiteral("The file's path cannot hold %1: Quillet.cfg would not read it back as it is.")
            .arg(part.startsWith(QLatin1String("a ")) ? part : u'"' + part + u'"');
    if (!EditMode && m_state.LastTabIndex + 1 >= MaxTabs)
        return QStringLiteral("The list is full: it holds at most %1 entries.").arg(MaxTabs);
    return QString();
}

qint32 AddFile::TranslateToRGB(qint32 color)
{
    qint32 rgb = 0;
    if (SystemColorToRGB(color, rgb))
        return rgb;
    showMessage(QStringLiteral("Conversion failed!"));
    return 0;
}

void AddFile::mOK_Click()
{
    const QString description = Text2->text();
    const QString path = Text1->text();
    if (const QString refusal = refusalFor(description, path); !refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }

    int k = -1;
    if (!EditMode) {
        // The files first: an entry whose file could not be made or backed up is not added.
        const QString file = resolvedPath(path);
        if (!QFileInfo::exists(file)) {
            const WriteResult created = writeFileAtomic(file, newFileContents(path));
            if (!created.ok) {
                showMessage(QStringLiteral("Could not create ") + QDir::toNativeSeparators(created.error));
                return;
            }
        }
        if (!path.toLower().endsWith(QLatin1String(".exe"))) {
            const QString backup = file + QStringLiteral(".bak");
            const WriteResult copied = copyFileAtomic(file, backup);
            if (!copied.ok) {
                showMessage(QStringLiteral("Failed to copy ") + QDir::toNativeSeparators(file)
                    + QStringLiteral(" to ") + QDir::toNativeSeparators(backup) + QStringLiteral(": ")
                    + copied.error);
                return;
            }
        }
        auto *line = new QListWidgetItem(description, m_config.List1);
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        line->setCheckState(Qt::Checked);
        m_state.LastTabIndex = qint16(m_state.LastTabIndex + 1);
        k = m_state.LastTabIndex;
        // A fresh slot: what an earlier load left there belongs to no entry.
        TabEntry &tab = m_state.TabEntry[k];
        tab = TabEntry {};
        tab.Bookmarks.clear();
        tab.Encrypted = path.endsWith(QLatin1String(".enc"))
            || (Encryption->isChecked() && m_encryptionConfirmed == true);
    } else {
        k = m_config.highlightedIndex();
        if (k < 0 || k > m_state.LastTabIndex || k >= MaxTabs)
            return;
        m_config.List1->item(k)->setText(description);
    }

    m_form.Label3[k]->setText(description);
    m_form.Label3[k]->setToolTip(description);
    TabEntry &tab = m_state.TabEntry[k];
    tab.Description = description;
    tab.FilePath = path;
    tab.AskToSave = Check1->isChecked();
    tab.FileType = fileTypeForPath(path, Check2->isChecked());
    tab.BackColor = colorText(TranslateToRGB(m_backColor));
    tab.TextColor = colorText(TranslateToRGB(m_textColor));
    tab.CaretPos = 0;
    if (EditMode && m_encryptionConfirmed)
        tab.Encrypted = *m_encryptionConfirmed;

    EditMode = false;
    close();
}

void AddFile::closeEvent(QCloseEvent *event)
{
    // Unloaded: the next opening starts from the load defaults again.
    m_loaded = false;
    EditMode = false;
    event->accept();
}

void AddFile::notePress(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!key->isAutoRepeat() && virtualKeyFromQtKey(key->key()) == 27)
        m_escapePressed = true;
}

bool AddFile::isWindowKey(QEvent *event) const
{
    if (event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int keyCode = virtualKeyFromQtKey(key->key());
    return !key->isAutoRepeat() && keyCode == 27 && m_escapePressed;
}

void AddFile::keyPressEvent(QKeyEvent *event)
{
    notePress(event);
    QWidget::keyPressEvent(event);
}

void AddFile::keyReleaseEvent(QKeyEvent *event)
{
    if (isWindowKey(event))
        Form_KeyUp(virtualKeyFromQtKey(event->key()));
    QWidget::keyReleaseEvent(event);
}

bool AddFile::eventFilter(QObject *watched, QEvent *event)
{
    notePress(event);
    if (isWindowKey(event)) {
        // Taken here, before the control with the focus: a line edit would keep the release.
        Form_KeyUp(virtualKeyFromQtKey(static_cast<QKeyEvent *>(event)->key()));
        return true;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == Text1) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (droppedFiles(drag->mimeData()).isEmpty())
                return false; // plain text dragged into the box is the box's own business
            drag->acceptProposedAction();
            return true;
        }
        return false;
    case QEvent::Drop:
        if (watched == Text1) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = droppedFiles(drop->mimeData());
            if (files.isEmpty())
                return false;
            drop->acceptProposedAction();
            Text1_OLEDragDrop(files);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void AddFile::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void AddFile::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    Form_OLEDragDrop(files);
}

} // namespace quillet
