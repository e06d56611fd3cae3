/*
 * Scans the raw bytes of a settings file and rewrites it without the lines whose "@Variant(" data
 * is of a kind other than a colour. clean makes one pass over the lines, keeps track of the
 * section, and gathers both the bytes to keep and a notice for each line dropped. foreignValue
 * walks the elements of a value, and foreignElement decodes just enough of each to compare its
 * kind. The work has to be done before a QSettings reads the file, because reading is what builds
 * the data.
 */
#include "base/settingsfileguard.h"

#include "base/settingsreader.h"

#include <QByteArrayList>
#include <QFile>

#include "base/wholefilewriter.h"

namespace {

constexpr char kVariantStart[] = "@Variant(";
// The data stream's number for a colour: the one kind the program stores.
constexpr unsigned char kColourKind[4] = { 0, 0, 0, 67 };

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The first `count` bytes of an escaped payload as the store reads them
// (\xHH, octal \NNN, the C letters, \ before any other character).
QByteArray unescapedStart(const QByteArray& text, int from, int count)
{
    QByteArray out;
    int i = from;
    while (i < text.size() && out.size() < count) {
        const char c = text.at(i++);
        // A backslash with nothing after it is taken as itself.
        if (c != '\\' || i >= text.size()) {
            out += c;
            continue;
        }
        const char e = text.at(i++);
        if (e == 'x') {
            int value = 0;
            // Takes every hex digit that follows, not just two: "\x0043" is the single byte 67.
            // The mask keeps a long run of digits from overflowing; only the low byte is put out.
            while (i < text.size() && hexValue(text.at(i)) >= 0)
                value = (value * 16 + hexValue(text.at(i++))) & 0xffff;
            out += char(value & 0xff);
        } else if (isOctal(e)) {
            int value = e - '0';
            // "\103" gives (1 * 8 + 0) * 8 + 3 = 67.
            while (i < text.size() && isOctal(text.at(i)))
                value = (value * 8 + (text.at(i++) - '0')) & 0xffff;
            out += char(value & 0xff);
        } else {
            // The two arrays run in parallel: "n" is at index 3 in letters, and the newline at
            // index 3 in codes.
            static const QByteArray letters("abfnrtv"), codes("\a\b\f\n\r\t\v");
            const int k = letters.indexOf(e);
            out += k >= 0 ? codes.at(k) : e;
        }
    }
    return out;
}

// Whether the element of a value starting at `from` is one the store would
// read as data of a kind other than a colour.
bool foreignElement(const QByteArray& value, int from)
{
    // Blanks and an opening quote may stand before the marker, so quoted and bare elements are
    // both recognised. Further inside an element the marker is ordinary text.
    while (from < value.size() && (value.at(from) == ' ' || value.at(from) == '\t'))
        ++from;
    if (from < value.size() && value.at(from) == '"')
        ++from;
    // sizeof counts the closing zero, hence the - 1: nine characters are compared.
    if (value.mid(from, int(sizeof kVariantStart) - 1) != kVariantStart)
        return false;
    // "\0\0\0\x43" decodes to 0, 0, 0, 67 and passes as a colour. A payload with fewer than four
    // bytes cannot match and counts as foreign.
    const QByteArray kind = unescapedStart(value, from + int(sizeof kVariantStart) - 1, 4);
    return kind != QByteArray(reinterpret_cast<const char*>(kColourKind), 4);
}

// Whether any element of a value (a list's elements part at commas outside
// quotes) is foreign.
bool foreignValue(const QByteArray& value)
{
    // The first element has no comma before it, so the loop below would miss it.
    if (foreignElement(value, 0))
        return true;
    bool quoted = false;
    for (int i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        // Skips the escaped character, so that \" does not count as the end of a quoted part.
        if (c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted && foreignElement(value, i + 1))
            return true;
    }
    return false;
}

QString noticeItem(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    QString name = QString::fromLatin1(key.trimmed());
    // QSettings keeps keys without a group under [General], so that section is not part of the
    // key's name.
    if (!section.isEmpty() && section != "General")
        name = QString::fromLatin1(section) + QLatin1Char('\\') + name;
    return name + QLatin1Char('=') + SettingsReader::shownText(QString::fromLatin1(value.trimmed()));
}

} // namespace

QStringList SettingsFileGuard::removeForeignValues(const QString& path, QString* error)
{
    const Cleaning cleaning = clean(path);
    if (error)
        *error = cleaning.error;
    return cleaning.removed;
}

SettingsFileGuard::Cleaning SettingsFileGuard::clean(const QString& path)
{
    Cleaning out;
    QFile file(path);
    // A file that cannot be opened gives the same result as an empty one: nothing removed, no
    // content, no error.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray content = file.readAll();
    file.close();
    out.content = content;
    // Without the marker no line can be foreign, so the line pass is spared.
    if (!content.contains(kVariantStart))
        return out;

    QByteArray kept;
    kept.reserve(content.size());
    QByteArray section;
    int start = 0;
    while (start < content.size()) {
        int end = content.indexOf('\n', start);
        // The end takes in the newline, so kept lines are copied byte for byte; a last line
        // without one ends with the content.
        end = end < 0 ? content.size() : end + 1;
        const QByteArray line = content.mid(start, end - start);
        start = end;
        const QByteArray bare = line.trimmed();
        if (bare.startsWith('[')) {
            const int close = bare.indexOf(']');
            // A header that lacks its "]" gives the rest of the line as section.
            section = close > 0 ? bare.mid(1, close - 1) : bare.mid(1);
        } else if (!bare.startsWith(';') && !bare.startsWith('#')) {
            const int eq = line.indexOf('=');
            // Lines without "=" or with nothing before it are kept as they are.
            if (eq > 0 && foreignValue(line.mid(eq + 1).trimmed())) {
                out.removed.append(noticeItem(section, line.left(eq), line.mid(eq + 1)));
                continue;
            }
        }
        kept += line;
    }
    // Reached when the file holds colours only; it is then not written at all.
    if (out.removed.isEmpty())
        return out;
    // Set before the write, so the caller has the cleaned content even when the write fails.
    out.content = kept;
    const WholeFileWriter::Outcome written = WholeFileWriter::put(path, kept.constData(), kept.size());
    out.error = written.reason;
    out.noRoom = written.noRoom();
    return out;
}
