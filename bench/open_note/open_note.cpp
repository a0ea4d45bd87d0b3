// Opening a large note: rtfData loading an RTF file and showing its top, against a plain QTextEdit
// showing the same text. Prints the median of five runs of each and their ratio, how long rtfData
// takes until the rest of the note has gone in behind the first screen, how long when a keystroke
// right after the first paint makes it complete the note at once, and what writing the whole note
// into a QTextDocument that nothing lays out costs (the part of the fill that is not layout).
//
// Usage: bench_open_note [note.rtf]   (without a file, a 5 MB note is generated in a temporary
// folder: formatted paragraphs, bullet and numbered lists, and a table every few hundred lines)
//        bench_open_note --generate note.rtf   (writes that note and stops, to profile with)
#include "documents/Rtf.h"
#include "documents/ui/DocumentBridge.h"
#include "documents/ui/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr qint64 GeneratedBytes = 5 * 1024 * 1024;
constexpr int Runs = 5;

const char *const Vocabulary[] = { "note", "garden", "kitchen", "meeting", "harbour", "ferry", "island",
    "bread", "coffee", "window", "strip", "editor", "table", "list", "morning", "evening", "summer", "winter",
    "letter", "number", "paper", "pencil", "journey", "market", "bakery", "orchard", "river", "the", "of",
    "and", "to", "in", "is", "was", "for", "on", "with", "caf\\'e9", "na\\'efve", "cr\\'e8me" };

class WordSource
{
public:
    QByteArray next()
    {
        // A fixed linear congruential sequence: the same note on every run and every machine.
        m_state = m_state * 1103515245u + 12345u;
        return Vocabulary[(m_state >> 16) % std::size(Vocabulary)];
    }
    unsigned pick(unsigned n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 16) % n;
    }

private:
    unsigned m_state = 1;
};

QByteArray sentence(WordSource &words)
{
    QByteArray out;
    const unsigned count = 6 + words.pick(12);
    for (unsigned i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        switch (words.pick(10)) {
        case 0:
            out += "{\\b " + words.next() + '}';
            break;
        case 1:
            out += "{\\i " + words.next() + '}';
            break;
        case 2:
            out += "{\\cf2 " + words.next() + '}';
            break;
        default:
            out += words.next();
        }
    }
    return out + '.';
}

QByteArray generatedNote()
{
    WordSource words;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier "
                     "New;}}{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;}\\viewkind4\\uc1\n";
    int line = 0;
    while (rtf.size() < GeneratedBytes) {
        ++line;
        if (line % 400 == 0) {
            // A table of four rows, three cells each.
            for (int r = 0; r < 4; ++r) {
                rtf += "\\trowd\\trgaph108\\trleft0\\cellx2000\\cellx4000\\cellx6000\n";
                for (int c = 0; c < 3; ++c)
                    rtf += "\\pard\\intbl " + words.next() + ' ' + words.next() + "\\cell ";
                rtf += "\\row\n";
            }
            rtf += "\\pard\n";
        } else if (line % 50 < 4) {
            rtf += "{\\pntext\\f0 "
                   "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li720 "
                + sentence(words) + "\\par\n";
        } else if (line % 50 < 7) {
            rtf += "{\\pntext\\f0 " + QByteArray::number(line % 50 - 3)
                + ".\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent0}\\fi-360\\li720 " + sentence(words)
                + "\\par\n";
        } else {
            rtf += "\\pard\\f" + QByteArray::number(words.pick(8) == 0 ? 1 : 0) + "\\fs"
                + QByteArray::number(20 + 2 * words.pick(3)) + ' ' + sentence(words) + ' ' + sentence(words)
                + "\\par\n";
        }
    }
    return rtf + "}\n";
}

// Shows `widget` and lets it paint its first screen, which includes laying out the top of the
// document.
void showAndPaint(QWidget &widget)
{
    widget.resize(800, 600);
    widget.show();
    QCoreApplication::processEvents();
    widget.repaint();
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QString path;
    const bool generateOnly = argc > 2 && qstrcmp(argv[1], "--generate") == 0;
    if (argc > 1 && !generateOnly) {
        path = QString::fromLocal8Bit(argv[1]);
    } else {
        path = generateOnly ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("note.rtf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatedNote()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        if (generateOnly)
            return 0;
    }
    const qint64 size = QFileInfo(path).size();

    QString plainText;
    {
        quillet::RichTextBox box;
        QString error;
        if (!box.LoadFile(path, 0, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        plainText = box.Text();
    }

    std::vector<double> rich;
    std::vector<double> richComplete;
    std::vector<double> plain;
    std::vector<double> richAtOnce;
    std::vector<double> insertOnly;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const quillet::rich::Document model = quillet::rich::readRtf(source.readAll());
    for (int run = 0; run < Runs; ++run) {
        {
            quillet::RichTextBox box;
            QElapsedTimer timer;
            timer.start();
            box.LoadFile(path, 0);
            showAndPaint(box);
            rich.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            // The rest of the note goes in from the event loop.
            while (box.isFilling())
                QCoreApplication::processEvents();
            richComplete.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (box.TextLength() != plainText.size()) {
                std::fprintf(stderr, "the note did not load completely\n");
                return 1;
            }
        }
        {
            quillet::RichTextBox box;
            richAtOnce.push_back(milliseconds([&] {
                box.LoadFile(path, 0);
                showAndPaint(box);
                // What every keystroke does first while the note is filling.
                if (box.TextLength() != plainText.size())
                    std::fprintf(stderr, "the note did not load completely\n");
                box.repaint();
            }));
        }
        {
            QTextDocument document;
            insertOnly.push_back(milliseconds([&] { quillet::fillDocument(document, model); }));
            if (document.findChild<QAbstractTextDocumentLayout *>()) {
                std::fprintf(stderr, "writing the note created a layout\n");
                return 1;
            }
        }
        {
            QTextEdit edit;
            plain.push_back(milliseconds([&] {
                edit.setPlainText(plainText);
                showAndPaint(edit);
            }));
        }
    }
    const double richMs = median(rich);
    const double plainMs = median(plain);
    std::printf("note: %s, %.2f MB, %lld characters of text\n", qPrintable(path), size / 1048576.0,
        static_cast<long long>(plainText.size()));
    std::printf("rtfData LoadFile + first paint:      %8.1f ms (median of %d)\n", richMs, Runs);
    std::printf("QTextEdit setPlainText + first paint: %8.1f ms (median of %d)\n", plainMs, Runs);
    std::printf("ratio: %.2f\n", richMs / plainMs);
    std::printf("rtfData until the whole note is in:   %8.1f ms (median of %d, ratio %.2f)\n",
        median(richComplete), Runs, median(richComplete) / plainMs);
    std::printf("rtfData completed at once after the first paint: %8.1f ms (median of %d, ratio %.2f)\n",
        median(richAtOnce), Runs, median(richAtOnce) / plainMs);
    std::printf("writing the note into a document with no layout: %8.1f ms (median of %d)\n",
        median(insertOnly), Runs);
    return 0;
}
