// The editor's button bar: clipboard buttons and, for RTF notes, the formatting of the selection.
#include "config/ui/ColorPicker.h"
#include "documents/FileIO.h"
#include "documents/TextEncoding.h"
#include "documents/ui/DocumentBridge.h"
#include "documents/ui/RichTextBox.h"
#include "richtext/CsvImport.h"
#include "richtext/clsRTFtable.h"
#include "richtext/ui/FontChoice.h"
#include "shell/ui/Form1.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

#include <cmath>

namespace quillet {

namespace {

struct ButtonSpec
{
    QPushButton *Form1::*member;
    const char *caption;
    const char *toolTip;
    float left; // twips inside Frame1
};

// Every button is 255 twips square at the frame's top.
constexpr float ButtonSize = 255;

const ButtonSpec FormattingSpecs[] = {
    { &Form1::mBullet, "", "bullet points (ctrl+shift+l)", 3120 },
    { &Form1::Jright, "R", "Align line right (ctrl+r)", 2880 },
    { &Form1::Jmiddle, "M", "Align line middle (ctrl+e)", 2640 },
    { &Form1::Jleft, "L", "Align line left (ctrl+l)", 2400 },
    { &Form1::mTable, "T", "Insert Table (cells)", 1920 },
    { &Form1::myFontBigger, ">", "Make text bigger (ctrl+shift+>)", 1680 },
    { &Form1::MyFontSmaller, "<", "Make text smaller (ctrl+shift+<)", 1440 },
    { &Form1::myColorSelector, "C", "Change color (ctrl+alt+c)", 1200 },
    { &Form1::MyFontSelector, "F", "Change Font (ctrl+alt+f)", 960 },
    { &Form1::myStrike, "S", "Strikeout (ctrl+alt+s)", 720 },
    { &Form1::myUnderline, "U", "Underline (ctrl+alt+u)", 480 },
    { &Form1::myItalic, "I", "Italic (ctrl+alt+i)", 240 },
    { &Form1::myBold, "B", "Bold (ctrl+alt+b)", 0 },
};

const ButtonSpec ClipboardSpecs[] = {
    { &Form1::mCopyFrame, "C", "Copy (ctrl+c)", 3630 },
    { &Form1::mPasteFrame, "P", "Paste (Ctrl+v)", 3885 },
    { &Form1::mCutFrame, "X", "Cut (Ctrl+x)", 4140 },
};

qint32 documentTwips(qreal pixels)
{
    return static_cast<qint32>(std::ceil(pixels * TwipsPerDocumentPixel));
}

// What the text of each column needs in `font` as the editor draws it, a cell's text on one line
// and its widest word. Tabs and line breaks go into a cell as spaces and so separate words.
std::vector<ColumnNeed> measuredColumns(const CsvTable &csv, const QFont &font, const QPaintDevice *device)
{
    const QFontMetricsF metrics(font, device);
    std::vector<ColumnNeed> columns(static_cast<size_t>(std::max(0, csv.columns)));
    for (const QStringList &cells : csv.rows) {
        for (qsizetype c = 0; c < cells.size() && c < qsizetype(columns.size()); ++c) {
            QString text = cells.at(c);
            for (QChar &ch : text) {
                if (ch.category() == QChar::Other_Control)
                    ch = u' ';
            }
            ColumnNeed &need = columns[size_t(c)];
            need.whole = std::max(need.whole, documentTwips(metrics.horizontalAdvance(text)));
            for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
                need.word = std::max(need.word, documentTwips(metrics.horizontalAdvance(word)));
        }
    }
    return columns;
}

} // namespace

void Form1::createFrameButtons()
{
    auto make = [this](const ButtonSpec &entry) {
        auto *button = new QPushButton(QString::fromLatin1(entry.caption), Frame1);
        button->setToolTip(QString::fromLatin1(entry.toolTip));
        // The text keeps the keyboard: a click on the bar must not take it away.
        button->setFocusPolicy(Qt::NoFocus);
        this->*entry.member = button;
        return button;
    };
    for (const ButtonSpec &entry : ClipboardSpecs)
        make(entry);
    for (size_t i = 0; i < std::size(FormattingSpecs); ++i) {
        formattingButtons[i] = make(FormattingSpecs[i]);
        formattingButtons[i]->hide();
    }

    QFont arial(QStringLiteral("Arial"));
    QFont bold = arial;
    bold.setBold(true);
    myBold->setFont(bold);
    QFont italic = arial;
    italic.setItalic(true);
    myItalic->setFont(italic);
    QFont underline = arial;
    underline.setUnderline(true);
    myUnderline->setFont(underline);
    QFont strike = arial;
    strike.setStrikeOut(true);
    myStrike->setFont(strike);
    mBullet->setText(QString(QChar(183)));
    QFont bullet = arial;
    bullet.setPointSize(24);
    mBullet->setFont(bullet);

    connect(mCutFrame, &QPushButton::clicked, this, [this] { mCutFrame_Click(); });
    connect(mPasteFrame, &QPushButton::clicked, this, [this] { mPasteFrame_Click(); });
    connect(mCopyFrame, &QPushButton::clicked, this, [this] { mCopyFrame_Click(); });
    connect(myBold, &QPushButton::clicked, this, [this] { myBold_Click(); });
    connect(myItalic, &QPushButton::clicked, this, [this] { myItalic_Click(); });
    connect(myUnderline, &QPushButton::clicked, this, [this] { myUnderline_Click(); });
    connect(myStrike, &QPushButton::clicked, this, [this] { myStrike_Click(); });
    connect(myFontBigger, &QPushButton::clicked, this,
        [this] { sendEditorKeys(Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier); });
    connect(MyFontSmaller, &QPushButton::clicked, this,
        [this] { sendEditorKeys(Qt::Key_Less, Qt::ControlModifier | Qt::ShiftModifier); });
    connect(Jleft, &QPushButton::clicked, this, [this] { sendEditorKeys(Qt::Key_L, Qt::ControlModifier); });
    connect(Jmiddle, &QPushButton::clicked, this, [this] { sendEditorKeys(Qt::Key_E, Qt::ControlModifier); });
    connect(Jright, &QPushButton::clicked, this, [this] { sendEditorKeys(Qt::Key_R, Qt::ControlModifier); });
    connect(mBullet, &QPushButton::clicked, this,
        [this] { sendEditorKeys(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier); });
    connect(mTable, &QPushButton::clicked, this, [this] { mTable_Click(); });
    connect(myColorSelector, &QPushButton::clicked, this, [this] {
        myColorSelector_Click();
        rtfData->setFocus();
    });
    connect(MyFontSelector, &QPushButton::clicked, this, [this] {
        MyFontSelector_Click();
        rtfData->setFocus();
    });
}

void Form1::placeFrameButtons()
{
    for (const ButtonSpec &entry : ClipboardSpecs)
        placeControl(this->*entry.member, { entry.left, 0, ButtonSize, ButtonSize });
    for (const ButtonSpec &entry : FormattingSpecs)
        placeControl(this->*entry.member, { entry.left, 0, ButtonSize, ButtonSize });
}

void Form1::mTable_Click()
{
    m_table = std::make_unique<clsRTFtable>();
    m_platform.windows.setTopmost(this, false);
    // Each answer must be a whole number of at least 1; anything else, Cancel included, ends it.
    auto ask = [this](const QString &prompt, const QString &defaultValue, qint64 most) -> qint64 {
        const auto answer = m_platform.desktop.inputBox(prompt, QString(), defaultValue);
        bool ok = false;
        const qint64 value = answer ? answer->trimmed().toLongLong(&ok) : 0;
        return ok && value >= 1 && value <= most ? value : 0;
    };
    const qint64 columns = ask(QStringLiteral("Number of columns?"), QStringLiteral("5"), MaxTableColumns);
    const qint64 rows = columns ? ask(QStringLiteral("Number of rows?"), QStringLiteral("5"), 32767) : 0;
    const qint64 width = rows ? ask(QStringLiteral("Cell Width?"), QStringLiteral("1600"), 31680) : 0;
    if (width && rows * columns > MaxTableCells) {
        showMessage(QStringLiteral("A table of %1 rows and %2 columns is too large.").arg(rows).arg(columns));
    } else if (width) {
        m_table->xLeft = -100;
        m_table->setColumns(qint16(columns));
        m_table->setRows(qint16(rows));
        for (qint16 c = 1; c <= m_table->Columns(); ++c)
            m_table->Column(c).xWidth = qint32(width);
        m_table->isCentered = false;
        m_table->InsertTable(*rtfData);
    }
    m_platform.windows.setTopmost(this, true);
    rtfData->setFocus();
}

void Form1::mnuInsertCSV_Click()
{
    const auto file = m_platform.desktop.openFileName(
        QStringLiteral("Open File"), QStringLiteral("Coma delimited files (*.csv)"), m_programFolder);
    if (!file || file->trimmed().isEmpty())
        return;
    const QString path = file->trimmed();
    m_platform.windows.setTopmost(this, false);
    const QString delimiter = m_platform.desktop
                                  .inputBox(QStringLiteral("Choose delimit character:"),
                                      QApplication::applicationName(), QStringLiteral(","))
                                  .value_or(QString());
    m_platform.windows.setTopmost(this, true);

    const ReadResult read = readWholeFile(path);
    if (!read.ok) {
        showMessage(QStringLiteral("Could not read ") + read.error);
        return;
    }
    const CsvTable csv = parseCsv(decodeText(read.data).text, delimiter);
    const auto table = tableFromCsv(csv);
    if (!table) {
        showMessage(
            QDir::toNativeSeparators(path) + QStringLiteral(" has too many lines or fields for a table."));
        return;
    }
    m_table = std::make_unique<clsRTFtable>(*table);
    // Measured in the font the cells will show in, that of the text at the caret, so that no
    // word is broken where the page leaves room for it.
    const std::vector<qint32> widths = fitColumnWidths(
        measuredColumns(csv, rtfData->caretFont(), rtfData->viewport()), rtfData->pageWidthTwips());
    for (qint16 c = 1; c <= m_table->Columns(); ++c)
        m_table->Column(c).xWidth = widths[size_t(c - 1)];
    m_table->InsertTable(*rtfData);
    rtfData->setFocus();
}

void Form1::myColorSelector_Click()
{
    m_platform.windows.setTopmost(this, false);
    // Cancel leaves the colour as it was; it does not paint the selection black.
    if (const std::optional<qint32> color = PickColor(m_platform.desktop, rtfData->SelColor()))
        rtfData->setSelColor(*color);
    m_platform.windows.setTopmost(this, true);
}

void Form1::MyFontSelector_Click()
{
    m_platform.windows.setTopmost(this, false);
    QFont start(QStringLiteral("Times New Roman"));
    start.setPointSize(12);
    const std::optional<QFont> chosen = m_platform.desktop.pickFont(start);
    m_platform.windows.setTopmost(this, true);
    if (!chosen)
        return; // cancelled: the selection keeps its font
    const FontChoice f = fontChoiceFrom(*chosen);
    rtfData->setSelFontName(f.Name.trimmed());
    rtfData->setSelItalic(f.Italic);
    rtfData->setSelBold(f.Bold);
    rtfData->setSelStrikeThru(f.StrikeThru);
    rtfData->setSelUnderline(f.Underline);
    rtfData->setSelFontSize(f.Size);
}

void Form1::myBold_Click()
{
    // A partly bold selection becomes bold throughout; only an all-bold one loses it.
    rtfData->setSelBold(!rtfData->SelBold());
    rtfData->setFocus();
}

void Form1::myItalic_Click()
{
    rtfData->setSelItalic(!rtfData->SelItalic());
    rtfData->setFocus();
}

void Form1::myUnderline_Click()
{
    rtfData->setSelUnderline(!rtfData->SelUnderline());
    rtfData->setFocus();
}

void Form1::myStrike_Click()
{
    rtfData->setSelStrikeThru(!rtfData->SelStrikeThru());
    rtfData->setFocus();
}

void Form1::sendEditorKeys(int qtKey, Qt::KeyboardModifiers modifiers)
{
    rtfData->setFocus();
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
    QApplication::sendEvent(rtfData, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
    QApplication::sendEvent(rtfData, &release);
}

} // namespace quillet
