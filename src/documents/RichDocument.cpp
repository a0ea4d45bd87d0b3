#include "documents/RichDocument.h"

namespace quillet::rich {

QString plainText(const Document &document)
{
    QString out;
    bool first = true;
    for (const Paragraph &paragraph : document.paragraphs) {
        if (!first)
            out += QStringLiteral("\r\n");
        first = false;
        for (const Run &run : paragraph.runs) {
            for (QChar c : run.text) {
                if (c == QChar(0x2028))
                    out += QStringLiteral("\r\n");
                else
                    out += c;
            }
        }
    }
    return out;
}

Document normalized(Document document)
{
    for (Paragraph &paragraph : document.paragraphs) {
        std::vector<Run> runs;
        runs.reserve(paragraph.runs.size());
        for (Run &run : paragraph.runs) {
            if (run.text.isEmpty())
                continue;
            if (!runs.empty() && runs.back().format == run.format)
                runs.back().text += run.text;
            else
                runs.push_back(std::move(run));
        }
        paragraph.runs = std::move(runs);
    }
    return document;
}

Document fromPlainText(const QString &text)
{
    Document document;
    Paragraph current;
    QString line;
    auto flush = [&] {
        current.runs.clear();
        if (!line.isEmpty())
            current.runs.push_back(Run { line, {} });
        document.paragraphs.push_back(current);
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            flush();
        } else if (c == u'\n') {
            flush();
        } else {
            line += c;
        }
    }
    flush();
    return document;
}

} // namespace quillet::rich
