/*
 * Two independent text helpers: one judges a path by its ending alone, without opening the file,
 * the other replaces full-width characters by their ASCII forms.
 */
#include "base/texthelpers.h"

#include <QByteArray>

bool isImageSuffix(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QString suffix = path.mid(dot + 1).toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("png")
        || suffix == QLatin1String("tiff") || suffix == QLatin1String("tif");
}

QString toHalfWidth(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    const int n = in.size();
    for (int i = 0; i < n; ++i) {
        const uchar c = uchar(in[i]);
        // A lead byte 1110xxxx starts a three-byte UTF-8 sequence. Bytes EF BC A1 give 0xFF21, and
        // less 0xFEE0 that is 0x41, "A".
        if ((c & 0xF0) == 0xE0 && i + 2 < n) {
            const uint cp = ((c & 0x0Fu) << 12) | ((uchar(in[i + 1]) & 0x3Fu) << 6) | (uchar(in[i + 2]) & 0x3Fu);
            if (cp == 0x3000)
                out.append(' ');
            else if (cp >= 0xFF01 && cp <= 0xFF5E)
                out.append(char(cp - 0xFEE0));
            else
                out.append(in.constData() + i, 3);
            // The loop's own ++i steps over the third byte.
            i += 2;
            continue;
        }
        out.append(char(c));
    }
    return QString::fromUtf8(out);
}
