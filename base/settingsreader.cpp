#include "base/settingsreader.h"

#include <QDataStream>
#include <QSettings>

namespace {

// The store makes a colour of whatever bytes a file holds in its own
// "@Variant(...)" form, a colour model Qt has none of among them: such a
// colour must not even be copied. Its model is read where Qt writes it
// out, the first byte of the colour's data stream form.
bool knownColourModel(const QVariant& stored)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << *static_cast<const QColor*>(stored.constData());
    if (bytes.isEmpty())
        return false;
    const int model = qint8(bytes.at(0));
    return model >= QColor::Rgb && model <= QColor::ExtendedRgb;
}

// A stored value as the notice shows it; a value of no text form by the
// name of its kind.
QString shownValue(const QVariant& value)
{
    if (value.userType() == QMetaType::QStringList)
        return SettingsReader::shownText(value.toStringList().join(QLatin1Char(',')));
    if (value.canConvert<QString>())
        return SettingsReader::shownText(value.toString());
    return SettingsReader::shownText(QStringLiteral("@") + QString::fromLatin1(value.typeName()));
}

// A whole number stored as a number, a flag or text; false for anything else.
bool wholeNumber(const QVariant& value, qint64* out)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!(d >= -9.0e18 && d <= 9.0e18) || d != qint64(d))
            return false;
        *out = qint64(d);
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        *out = value.toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

} // namespace

SettingsReader::SettingsReader(QSettings& store) : m_store(store) {}

QString SettingsReader::fullKey(const QString& key) const
{
    const QString group = m_store.group();
    QString full = group.isEmpty() ? key : group + QLatin1Char('/') + key;
    full.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return full;
}

QString SettingsReader::shownText(QString text)
{
    constexpr int kMaxShown = 40;
    if (text.size() > kMaxShown)
        text = text.left(kMaxShown) + QChar(0x2026);
    for (QChar& c : text)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return text;
}

void SettingsReader::note(const QString& key, const QVariant& value)
{
    m_ignored << fullKey(key) + QLatin1Char('=') + shownValue(value);
}

bool SettingsReader::flag(const QString& key, bool def)
{
    const QVariant v = m_store.value(key);
    if (!v.isValid())
        return def;
    if (v.userType() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    note(key, v);
    return def;
}

int SettingsReader::choice(const QString& key, int def, int min, int max)
{
    const QVariant v = m_store.value(key);
    if (!v.isValid())
        return def;
    qint64 n = 0;
    if (wholeNumber(v, &n) && n >= min && n <= max)
        return int(n);
    note(key, v);
    return def;
}

int SettingsReader::amount(const QString& key, int def, int min, int max)
{
    const QVariant v = m_store.value(key);
    if (!v.isValid())
        return def;
    qint64 n = 0;
    if (!wholeNumber(v, &n)) {
        note(key, v);
        return def;
    }
    if (n < min || n > max) {
        note(key, v);
        return n < min ? min : max;
    }
    return int(n);
}

double SettingsReader::number(const QString& key, double def)
{
    const QVariant v = m_store.value(key);
    if (!v.isValid())
        return def;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d;
    note(key, v);
    return def;
}

QString SettingsReader::text(const QString& key, const QString& def)
{
    const QVariant v = m_store.value(key);
    if (!v.isValid())
        return def;
    // Unquoted commas make the store read a list: the text as it was written.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    if (v.userType() == QMetaType::QString || v.canConvert<QString>())
        return v.toString();
    note(key, v);
    return def;
}

QColor SettingsReader::colour(const QString& key, const QColor& def)
{
    const QVariant v = m_store.value(key);
    if (!v.isValid())
        return def;
    if (v.userType() == QMetaType::QColor && !knownColourModel(v)) {
        note(key, QStringLiteral("@QColor"));
        return def;
    }
    const QColor c = v.value<QColor>();
    if (c.isValid())
        return c;
    note(key, v);
    return def;
}

int SettingsReader::arraySize(const QString& name, int limit)
{
    const QString sizeKey = name + QStringLiteral("/size");
    const QVariant stored = m_store.value(sizeKey);
    if (!stored.isValid())
        return 0;
    qint64 size = 0;
    if (!wholeNumber(stored, &size) || size < 0) {
        note(sizeKey, stored);
        return 0;
    }
    // Only the entries present count, so that a damaged count costs nothing:
    // the store lists them without reading a value.
    const qint64 bound = qMin<qint64>(size, limit);
    m_store.beginGroup(name);
    const QStringList entries = m_store.childGroups();
    m_store.endGroup();
    int last = 0;
    for (const QString& entry : entries) {
        bool ok = false;
        const int index = entry.toInt(&ok);
        if (ok && index >= 1 && index <= bound && index > last)
            last = index;
    }
    if (last < size)
        note(sizeKey, stored);
    return last;
}
