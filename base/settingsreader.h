#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// Reads the values of a settings store bounded to what the program can use.
// A missing key gives its default without a word. A stored value that cannot
// be used gives the default (an amount past a limit: that limit) and is
// noted as "key=value", the key written as the settings file writes it
// ("Calibration\2\Resolution"), so that the caller can say once what was
// ignored.
class SettingsReader
{
public:
    explicit SettingsReader(QSettings& store);

    // true or false (also 1 or 0, any case); anything else gives def.
    bool flag(const QString& key, bool def);
    // One of the codes min to max; anything else gives def.
    int choice(const QString& key, int def, int min, int max);
    // A whole number, clamped to [min, max]; text that is no number gives def.
    int amount(const QString& key, int def, int min, int max);
    // A number as stored; text that is no number gives def. The caller
    // judges the value and notes it when it cannot be used.
    double number(const QString& key, double def);
    // Text as stored.
    QString text(const QString& key, const QString& def);
    // A colour (stored as a colour or a colour name); anything else gives def.
    QColor colour(const QString& key, const QColor& def);

    // The number of entries of the array `name` the program reads: the stored
    // count, but no more than `limit` and no further than the last entry
    // that holds any value. A count past that is noted.
    int arraySize(const QString& name, int limit);

    // Notes key=value of the current group as ignored.
    void note(const QString& key, const QVariant& value);
    const QStringList& ignored() const { return m_ignored; }

    // A stored value's text as the notice shows it: printable, and short
    // enough for one line however long the stored text is.
    static QString shownText(QString text);

private:
    QString fullKey(const QString& key) const;

    QSettings& m_store;
    QStringList m_ignored;
};
