// Quillet.cfg as text: reading it into the settings and the tab list, and writing it back.
#include "config/ConfigText.h"

#include "config/Bookmarks.h"
#include "crypto/TabFileCrypto.h"

#include <QStringList>

#include <limits>
#include <optional>

namespace quillet {

namespace {

const QLatin1Char Cr('\r');
const QLatin1Char Lf('\n');
const QLatin1Char Tab('\t');
const QLatin1String CrLf("\r\n");
const QLatin1String TabKey("tab:");
const QLatin1String DeletedPath("DELETED");
// Keys of the password line, lower case as they are searched for.
const QLatin1String PasswordCheckKey("password check=");
const QLatin1String OldPasswordKey("password=");

// Width of the text before "Tab:" that belongs to the entry (the line break ending the
// previous line) plus the key itself; field 0 loses exactly this much.
constexpr int EntryPrefixLength = 5;

// Integer conversion as the file has always been read: white space around the number is
// ignored (so "30" followed by the line break reads as 30), anything else does not convert.
template <typename Int> std::optional<Int> toInteger(const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        return std::nullopt;
    return Int(value);
}

std::optional<bool> toBoolean(const QString &text)
{
    const QString value = text.trimmed();
    if (value == QLatin1String("1") || value == QLatin1String("-1")
        || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value == QLatin1String("0") || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString quoted(const QString &text)
{
    QString shown = text;
    shown.replace(Cr, QLatin1String("\\r"))
        .replace(Lf, QLatin1String("\\n"))
        .replace(Tab, QLatin1String("\\t"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

class ConfigParser
{
public:
    ConfigParser(const QString &text, AppState &state)
        : m_text(text)
        , m_state(state)
    {
        // A hand edit often leaves the last line without its line break; it reads as if it had one.
        if (!m_text.isEmpty() && !m_text.endsWith(Lf) && !m_text.endsWith(Cr))
            m_text += CrLf;
    }

    ConfigLoadReport run()
    {
        readEntries();
        readSettings();
        readEdge();
        readHotkey();
        readPassword();
        readPassTimeout();
        // Whether complete or not, the editor ends up empty with no tab in it, and the next
        // slide-in opens the first tab.
        m_state.CurrentTab = -1;
        m_state.TextChanged = false;
        m_state.LastRequestedTab = 0;

        m_report.failed = !m_report.faults.isEmpty();
        m_report.faultReason = m_report.faults.join(QLatin1String("; "));
        m_report.message = userMessage();
        return m_report;
    }

private:
    int find(QLatin1String key, int from = 0) const { return m_text.indexOf(key, from, Qt::CaseInsensitive); }

    int lineOf(int position) const { return int(m_text.left(position).count(Lf)) + 1; }

    bool failAt(int position, const QString &reason)
    {
        m_report.faults << QStringLiteral("line %1: %2").arg(lineOf(position)).arg(reason);
        return false;
    }

    QString userMessage() const
    {
        QStringList parts;
        if (m_report.failed)
            parts << configErrorMessage() << m_report.faults;
        if (m_report.tooManyTabs)
            parts << QStringLiteral("The strip holds at most %1 notes; the file has more.").arg(MaxTabs);
        if (!m_report.notLoaded.isEmpty()) {
            QStringList names;
            for (const QString &name : m_report.notLoaded)
                names << quoted(name);
            parts << QStringLiteral("Not on the strip: %1.").arg(names.join(QLatin1String(", ")));
        }
        return parts.join(Lf);
    }

    // The "Tab:" lines from the one holding `position` to the end, as the file has them.
    void keepUnreadFrom(int position)
    {
        const int lineStart = int(m_text.lastIndexOf(Lf, position - 1)) + 1;
        const QStringList lines = m_text.mid(lineStart).split(CrLf);
        for (const QString &line : lines) {
            const int key = int(line.indexOf(TabKey, 0, Qt::CaseInsensitive));
            if (key < 0)
                continue;
            m_report.unreadTabLines << line;
            const int keyEnd = key + int(TabKey.size());
            const int tab = int(line.indexOf(Tab, keyEnd));
            m_report.notLoaded << line.mid(keyEnd, tab < 0 ? -1 : tab - keyEnd);
        }
    }

    void readEntries()
    {
        int index = 0;
        int start = find(TabKey);
        while (start >= 0) {
            const int next = find(TabKey, start + EntryPrefixLength);
            // Nothing stands before a key at the very first character, so there is no entry there.
            if (start == 0) {
                start = next;
                continue;
            }
            if (index == MaxTabs) {
                m_report.tooManyTabs = true;
                keepUnreadFrom(start);
                break;
            }
            const QString entryText = next < 0 ? m_text.mid(start - 1) : m_text.mid(start - 1, next - start);
            // Only a complete entry becomes a tab: one that stops half-way would be a note with no
            // type, opened as somebody else's file.
            TabEntry entry;
            if (!readEntry(entryText, start, entry)) {
                keepUnreadFrom(start);
                break;
            }
            m_state.TabEntry[index] = entry;
            ++index;
            start = next;
        }

        m_state.LastTabIndex = qint16(index - 1);
        m_state.VisibleTabCount = 0;
        for (int i = 0; i <= m_state.LastTabIndex; ++i) {
            if (m_state.TabEntry[i].Visible)
                ++m_state.VisibleTabCount;
        }
        if (m_state.VisibleTabCount == 0) {
            // Leave the strip something to show and let the user add a first entry.
            m_state.VisibleTabCount = 1;
            m_report.openConfigDialog = true;
        }
    }

    bool readEntry(const QString &entryText, int position, TabEntry &entry)
    {
        const QStringList fields = entryText.split(Tab);
        const auto failField = [&](const QString &what) {
            return failAt(
                position, QStringLiteral("note %1: %2").arg(quoted(fields[0].mid(EntryPrefixLength)), what));
        };
        const auto present = [&](int field) {
            return field < fields.size()
                || failField(QStringLiteral("has %1 fields, needs at least 8").arg(fields.size()));
        };
        const auto readBoolean = [&](int field, const char *name, bool &target) {
            if (!present(field))
                return false;
            const std::optional<bool> value = toBoolean(fields[field]);
            if (!value)
                return failField(
                    QStringLiteral("%1 %2 is not a boolean").arg(QLatin1String(name), quoted(fields[field])));
            target = *value;
            return true;
        };

        // A short line would take the lines after it into its last fields; name the real fault.
        const int lineEnd = int(entryText.indexOf(Cr, 1));
        const qsizetype fieldsOnLine = (lineEnd < 0 ? entryText : entryText.left(lineEnd)).count(Tab) + 1;
        if (fieldsOnLine < 8)
            return failField(QStringLiteral("has %1 fields, needs at least 8").arg(fieldsOnLine));

        entry.Description = fields[0].mid(EntryPrefixLength);
        if (!readBoolean(1, "Visible", entry.Visible))
            return false;

        if (!present(2))
            return false;
        entry.FilePath = fields[2];
        if (entry.FilePath.size() < 4)
            return failField(QStringLiteral("file path %1 is too short").arg(quoted(entry.FilePath)));
        entry.Encrypted = entry.FilePath.endsWith(QLatin1String(".enc"), Qt::CaseSensitive);

        if (!readBoolean(3, "AskToSave", entry.AskToSave))
            return false;

        if (!present(4))
            return false;
        entry.FileType = fields[4];
        if (!present(5))
            return false;
        entry.BackColor = fields[5];
        if (!present(6))
            return false;
        entry.TextColor = fields[6];
        if (!present(7))
            return false;
        const std::optional<qint32> caret = toInteger<qint32>(fields[7]);
        if (!caret)
            return failField(QStringLiteral("caret position %1 is not a number").arg(quoted(fields[7])));
        entry.CaretPos = *caret;

        if (!readBookmarks(entry, fields, failField))
            return false;

        // The label is painted in the background colour, so a colour that does not convert
        // stops the load just as it would stop painting the label.
        const QStringList rgb = entry.BackColor.split(QLatin1Char('-'));
        bool colourOk = rgb.size() >= 3;
        for (int i = 0; colourOk && i < 3; ++i)
            colourOk = toInteger<qint16>(rgb[i]).has_value();
        if (!colourOk)
            return failField(
                QStringLiteral("background colour %1 is not red-green-blue").arg(quoted(entry.BackColor)));
        return true;
    }

    template <typename FailField>
    bool readBookmarks(TabEntry &entry, const QStringList &fields, const FailField &failField)
    {
        if (fields.size() <= 8) {
            entry.Bookmarks = QStringLiteral("0");
            return true;
        }
        // The ninth field carries the line break (and, on the last entry, whatever follows it).
        QString bookmarks = fields[8];
        const int lastCr = int(bookmarks.lastIndexOf(Cr));
        if (lastCr < 0)
            return failField(QStringLiteral("bookmarks %1 do not end the line").arg(quoted(bookmarks)));
        bookmarks.truncate(lastCr);
        const int cr = int(bookmarks.indexOf(Cr));
        const int lf = int(bookmarks.indexOf(Lf));
        if (cr >= 0 && lf >= 0)
            bookmarks.truncate(qMin(cr, lf) + 1);
        if (bookmarks == QString(Cr) || bookmarks == QString(Lf))
            bookmarks = QStringLiteral("0");
        entry.Bookmarks = bookmarks;
        if (bookmarks != QLatin1String("0") && !bookmarks.isEmpty() && !SortBookmarks(entry))
            return failField(QStringLiteral("bookmarks %1 are not numbers").arg(quoted(bookmarks)));
        return true;
    }

    // The `width` characters after `key`, as a number, or `absent` when the key is not there or
    // its value does not convert (which is reported).
    void readFixedWidth(QLatin1String key, int width, qint16 absent, qint16 &target)
    {
        target = absent;
        const int at = find(key);
        if (at < 0)
            return;
        const QString raw = m_text.mid(at + key.size(), width);
        const std::optional<qint16> value = toInteger<qint16>(raw);
        if (!value) {
            failAt(at, QStringLiteral("\"%1\" value %2 is not a number").arg(key).arg(quoted(raw)));
            return;
        }
        target = *value;
    }

    void readSettings()
    {
        Settings &settings = m_state.Settings;
        settings.Position = 0;
        settings.WrapLines = find(QLatin1String("wrap lines=true")) >= 0;
        readFixedWidth(QLatin1String("screen coverage (%)="), 2, 50, settings.ScreenCoverage);
        readFixedWidth(QLatin1String("edit with mouse button:"), 1, 2, settings.MouseButton);
        readFixedWidth(QLatin1String("line size="), 3, 30, settings.LineSize);
        settings.RarMode = find(QLatin1String("encrypt with rar=true")) >= 0;
    }

    void readEdge()
    {
        static const QLatin1String edges[] = { QLatin1String("position=left"), QLatin1String("position=top"),
            QLatin1String("position=right"), QLatin1String("position=bottom") };
        // Every key present is applied in turn, so the last of them wins.
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            if (find(edges[i]) >= 0) {
                m_state.Settings.Position = qint16(i + 1);
                any = true;
            }
        }
        if (!any)
            m_state.Settings.Position = 2;
    }

    void readHotkey()
    {
        const QLatin1String key("hotkey=");
        const int at = find(key);
        if (at < 0)
            return;
        const int valueAt = at + key.size();
        const QChar c = valueAt < m_text.size() ? m_text.at(valueAt) : QChar();
        m_state.Settings.Hotkey = (c.isNull() || c == Cr) ? QString() : QString(c.toUpper());
    }

    // The rest of the line after `key`; the text always ends with a line break, so there is one.
    QString restOfLine(QLatin1String key, int at) const
    {
        const int valueAt = at + key.size();
        const int cr = int(m_text.indexOf(Cr, valueAt));
        return m_text.mid(valueAt, cr < 0 ? -1 : cr - valueAt);
    }

    void readPassword()
    {
        // The one-way check has its own key, so a file written now is never mistaken for one with
        // the password encrypted on the older "Password=" line; when both are there, the check
        // wins and the older line is not looked at.
        for (const QLatin1String key : { PasswordCheckKey, OldPasswordKey }) {
            const int at = find(key);
            if (at < 0)
                continue;
            // A verifier longer than one line is kept only up to its first line break.
            m_state.Settings.PasswordVerifier = restOfLine(key, at);
            return;
        }
    }

    void readPassTimeout()
    {
        const QLatin1String key("passtimeout=");
        const int at = find(key);
        if (at < 0)
            return;
        const QString raw = restOfLine(key, at);
        const std::optional<qint16> minutes = toInteger<qint16>(raw);
        if (!minutes) {
            failAt(at, QStringLiteral("\"%1\" value %2 is not a number").arg(key).arg(quoted(raw)));
            return;
        }
        // The file holds one more than the idle minutes.
        m_state.Settings.PassTimeout = qint16(*minutes - 1);
    }

    QString m_text;
    AppState &m_state;
    ConfigLoadReport m_report;
};

QString booleanText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString configErrorMessage()
{
    return QStringLiteral("Error in cfg file! #1");
}

QString unusableHotkeyMessage(const QString &key)
{
    if (key.isEmpty())
        return QString(); // no hotkey at all is not a problem
    const QChar c = key.at(0);
    const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (key.size() == 1 && (letter || digit))
        return QString();
    return QStringLiteral(
        "Hotkey (windows-%1) is not a key that can be used as the hotkey (character code %2): "
        "choose a letter A-Z or a digit 0-9 in the configuration (F4).")
        .arg(key)
        .arg(c.unicode());
}

QString hotkeyTakenMessage(const QString &key)
{
    return QStringLiteral("Hotkey (windows-") + key
        + QStringLiteral(") already taken by another application");
}

QString hotkeyNotPossibleMessage(const QString &key)
{
    // A second launch hands its command line over and the running Quillet brings up the editor,
    // so a desktop binding that starts "quillet" does all the hotkey did. sway names keys by
    // their lower-case keysym.
    return QStringLiteral(
        "Hotkey (windows-%1) cannot be registered here: this desktop does not let a program take a "
        "key for the whole system.\n\n"
        "Bind Windows+%1 (Super+%1) to the command quillet in the desktop's keyboard settings; "
        "starting quillet again brings up the editor, as the hotkey does. "
        "On sway, add this line to its configuration and reload it:\n\n"
        "bindsym Mod4+%2 exec quillet\n\n"
        "Once the key is bound there, clear the hotkey in the configuration (F4) and this message "
        "no longer appears.")
        .arg(key, key.toLower());
}

ConfigLoadReport loadConfigText(const QString &crlfText, AppState &state)
{
    return ConfigParser(crlfText, state).run();
}

QString composeConfig(const AppState &state, const QString &passwordLineValue)
{
    const Settings &settings = state.Settings;
    QString out;
    const auto line = [&out](const QString &text) { out += text + CrLf; };

    line(settings.WrapLines ? QStringLiteral("Wrap lines=True") : QStringLiteral("Wrap lines=False"));
    if (settings.PassTimeout > 0)
        line(QStringLiteral("PassTimeout=") + QString::number(settings.PassTimeout + 1));
    // "Password check=" promises a one-way value, so anything else keeps the older key; an old
    // verifier only gets this far when the save could not renew it.
    if (isSaltedPasswordVerifier(passwordLineValue))
        line(QStringLiteral("Password check=") + passwordLineValue);
    else if (!passwordLineValue.isEmpty())
        line(QStringLiteral("Password=") + passwordLineValue);
    static const char *const edges[] = { "Left", "Top", "Right", "Bottom" };
    if (settings.Position >= 1 && settings.Position <= 4)
        line(QStringLiteral("Position=") + QLatin1String(edges[settings.Position - 1]));
    if (!settings.Hotkey.isEmpty())
        line(QStringLiteral("Hotkey=") + settings.Hotkey);
    line(QStringLiteral("Screen coverage (%)=") + QString::number(settings.ScreenCoverage));
    line(QStringLiteral("Edit with mouse button:") + QString::number(settings.MouseButton));
    line(QStringLiteral("Line Size=") + QString::number(settings.LineSize));
    if (settings.RarMode)
        line(QStringLiteral("Encrypt with Rar=True"));

    const int last = qMin(int(state.LastTabIndex), MaxTabs - 1);
    for (int i = 0; i <= last; ++i) {
        const TabEntry &entry = state.TabEntry[i];
        if (entry.FilePath == DeletedPath)
            continue;
        QString bookmarks = entry.Bookmarks;
        if (bookmarks == QString(Cr) || bookmarks == QString(Lf) || bookmarks == CrLf)
            bookmarks.clear();
        // The file records an encrypted tab as encrypted also while it is decrypted in memory: the
        // mark lives only in the ".enc" ending, and a run that ends before encrypting again must
        // not turn the note into a plain one for good.
        QString path = entry.FilePath;
        QString type = entry.FileType;
        if (entry.Encrypted && !path.endsWith(QLatin1String(".enc"))) {
            path += QLatin1String(".enc");
            type = QStringLiteral("enc");
        }
        const QStringList fields { entry.Description, booleanText(entry.Visible), path,
            booleanText(entry.AskToSave), type, entry.BackColor, entry.TextColor,
            QString::number(entry.CaretPos), bookmarks };
        line(QStringLiteral("Tab:") + fields.join(Tab));
    }
    return out;
}

} // namespace quillet
