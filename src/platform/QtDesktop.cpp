// The desktop's dialogs and screen, through Qt.
#include "platform/QtDesktop.h"

#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "platform/x11/X11Connection.h"
#endif

namespace quillet::platform {

namespace {

constexpr double TwipsPerInch = 1440.0;

QRect toDevicePixels(const QRect &rect, qreal ratio)
{
    return { qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
        qRound(rect.height() * ratio) };
}

QString defaultTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// A question, not a document window: a title and a close button, nothing to minimise or
// maximise, and above Quillet's own topmost strip.
constexpr Qt::WindowFlags QuestionFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;

} // namespace

Desktop::Answer QtDesktop::messageBox(const QString &text, Buttons buttons)
{
    QMessageBox box;
    box.setWindowTitle(defaultTitle());
    box.setText(text);
    box.setWindowFlags(QuestionFlags);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        // Escape or the frame's close button: the box's way of saying "not now".
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

std::optional<QString> QtDesktop::inputBox(
    const QString &prompt, const QString &title, const QString &defaultText, bool password)
{
    QInputDialog dialog;
    dialog.setWindowTitle(title.isEmpty() ? defaultTitle() : title);
    dialog.setWindowFlags(QuestionFlags);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // Sized to its contents: a prompt has nothing to gain from being resized or maximised. The
    // dialog builds its layout (which lets it grow sideways) when first asked for its size.
    dialog.sizeHint();
    if (QLayout *layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QRect QtDesktop::workAreaPixels() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    QRect area = screen->availableGeometry();
    if (m_workAreaSize) {
        if (const std::optional<QSize> size = m_workAreaSize())
            area.setSize(*size);
    }
    return toDevicePixels(area, screen->devicePixelRatio());
}

QRect QtDesktop::screenPixels() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? toDevicePixels(screen->geometry(), screen->devicePixelRatio()) : QRect();
}

double QtDesktop::twipsPerPixelX() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? TwipsPerInch / (screen->logicalDotsPerInchX() * screen->devicePixelRatio()) : 15.0;
}

double QtDesktop::twipsPerPixelY() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? TwipsPerInch / (screen->logicalDotsPerInchY() * screen->devicePixelRatio()) : 15.0;
}

bool QtDesktop::shellOpen(const QString &target)
{
    return QDesktopServices::openUrl(QUrl::fromUserInput(target, QDir::currentPath(), QUrl::AssumeLocalFile));
}

int QtDesktop::startAndWait(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QEventLoop loop;
    int exitCode = -1;
    QObject::connect(&process, &QProcess::finished, &loop, [&](int code, QProcess::ExitStatus status) {
        exitCode = status == QProcess::NormalExit ? code : -1;
        loop.quit();
    });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start(program, arguments);
    // The window keeps painting and answering while the program runs.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec();
    return exitCode;
}

std::optional<QString> QtDesktop::openFileName(
    const QString &title, const QString &filter, const QString &startFolder, FileChoice choice)
{
    QFileDialog dialog(nullptr, title, startFolder, filter);
    dialog.setFileMode(choice == FileChoice::Existing ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (choice == FileChoice::ExistingOrNew) {
        // The save form is the one every desktop's dialog lets a new name be typed into; a file
        // that exists is still only opened, never replaced.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Open"));
    }
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QPoint QtDesktop::cursorPosition() const
{
    return QCursor::pos();
}

bool QtDesktop::characterKeyDown() const
{
#ifdef Q_OS_WIN
    for (int key = 32; key <= 126; ++key) {
        if (GetAsyncKeyState(key) != 0)
            return true;
    }
    return false;
#else
    // The keyboard as the X server sees it, whichever window has the focus.
    Display *display = x11::display();
    if (!display)
        return false;
    char keys[32] {};
    XQueryKeymap(display, keys);
    for (KeySym sym = 0x20; sym <= 0x7e; ++sym) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))))
            return true;
    }
    return false;
#endif
}

std::optional<QFont> QtDesktop::pickFont(const QFont &initial)
{
    QFontDialog dialog(initial);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

std::optional<QColor> QtDesktop::pickColor(const QColor &initial)
{
    // Custom colours the user adds stay with QColorDialog for the rest of the run.
    QColorDialog dialog(initial);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

} // namespace quillet::platform
