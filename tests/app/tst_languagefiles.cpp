// The shipped language files: each translation holds exactly the English
// file's texts with the same placeholders, names itself like the language
// table, and the program's loader really reads it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

#include <tuple>

#include "app/languagetable.h"
#include "base/texttable.h"

namespace {

// Where a text sits: section element, dialog id (empty outside "dlg") and text id.
struct TextKey
{
    // Name of the enclosing section element: "all", "string", "dialog" or "menu".
    QString section;
    QString dialog;
    QString id;

    // QMap needs this strict order. Fields are compared left to right, so texts group by section,
    // then dialog, then id. It must look at the same three fields as operator==.
    bool operator<(const TextKey& o) const
    {
        return std::tie(section, dialog, id) < std::tie(o.section, o.dialog, o.id);
    }
    bool operator==(const TextKey& o) const { return section == o.section && dialog == o.dialog && id == o.id; }
    // Used in failure messages. A text "yes" in dialog "IDD_PROMTSAVE" reads
    // "dialog/IDD_PROMTSAVE/yes" here, while tableId() gives "IDD_PROMTSAVE.yes".
    QString toString() const { return section + "/" + (dialog.isEmpty() ? QString() : dialog + "/") + id; }
    // The id the text table knows the text by.
    QString tableId() const { return dialog.isEmpty() ? id : dialog + "." + id; }
};

// Check error before using the rest: a file that breaks off half way still leaves the texts read
// up to that point.
struct LanguageFile
{
    QString error;                      // empty when the file is well-formed
    QString code;                       // root attribute "code"
    QString name;                       // root attribute "name"
    // A list, because one id may be defined more than once. A key is created only together with
    // its first text, so last() is valid for each stored key.
    QMap<TextKey, QStringList> texts;   // every definition, in document order
};

bool isSection(const QStringRef& name)
{
    return name == QLatin1String("all") || name == QLatin1String("string") || name == QLatin1String("dialog")
        || name == QLatin1String("menu");
}

// Walks the XML independently of the program's loader, so the tests can hold the loader's result
// against it. A file that cannot be opened or parsed is reported through error.
LanguageFile readLanguageFile(const QString& path)
{
    LanguageFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot open ") + path;
        return out;
    }
    QXmlStreamReader xml(&file);
    QStringList stack; // element names from the root down
    QString section;
    QString dialog;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef tag = xml.name();
            const QXmlStreamAttributes attrs = xml.attributes();
            // The current element is not on the stack yet, so its size is the number of ancestors:
            // 0 for the root, 1 for a section, 2 for a dlg or a text directly in a section, 3 for
            // a text inside a dlg.
            if (stack.isEmpty()) {
                out.code = attrs.value("code").toString();
                out.name = attrs.value("name").toString();
            } else if (stack.size() == 1 && isSection(tag)) {
                section = tag.toString();
            } else if (stack.size() == 2 && section == QLatin1String("dialog") && tag == QLatin1String("dlg")) {
                dialog = attrs.value("id").toString();
            }
            // Two depths count: root/section/str, stored with an empty dialog, and
            // root/dialog/dlg/str. At depth 3 a str is skipped unless its parent was a dlg with an
            // id, since dialog is empty otherwise.
            if (tag == QLatin1String("str") && !section.isEmpty()
                && (stack.size() == 2 || (stack.size() == 3 && !dialog.isEmpty()))) {
                const TextKey key { section, stack.size() == 3 ? dialog : QString(), attrs.value("id").toString() };
                out.texts[key] << attrs.value("val").toString();
            }
            // Pushed for unknown elements too, or the depth would no longer match when they close.
            stack << tag.toString();
        } else if (xml.isEndElement()) {
            // Here the size is taken after the pop: 1 means a section has just closed, 2 a dlg or
            // a direct child of a section. Closing a str inside a dlg leaves 3, so dialog stays
            // for its siblings.
            stack.removeLast();
            if (stack.size() == 1)
                section.clear();
            if (stack.size() == 2)
                dialog.clear();
        }
    }
    // A parse error also ends the loop above, so it has to be told apart from a normal end here.
    if (xml.hasError())
        out.error = QStringLiteral("%1 line %2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return out;
}

// The placeholders a text carries, sorted: %s, %d, %1, %2, ... and the
// literal \r\n line breaks.
QStringList placeholders(const QString& text)
{
    // The raw string matches the four typed characters \r\n, not a real line break. Digits are
    // taken greedily, so %10 is one placeholder and not %1 followed by 0.
    static const QRegularExpression re(QStringLiteral(R"(%\d+|%[sd]|\\r\\n)"));
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    // Sorting lets a translation change the word order: "%2 of %1" and "%1 of %2" both give %1,
    // %2. Repeats are kept, so the number of uses must match as well.
    out.sort();
    return out;
}

QString sourceLanguageFolder()
{
    return qEnvironmentVariable("KV_SOURCE_DIR") + QStringLiteral("/i18n");
}

// The table row of a code, or -1.
int tableRow(const QString& code)
{
    for (int row = 0; row < languageTableSize(); ++row)
        if (code == QLatin1String(languageTable()[row].code))
            return row;
    return -1;
}

// Codes are the file names without ".xml", in name order. English is left out because it is the
// reference.
QStringList translationCodes()
{
    QStringList codes;
    const QStringList files = QDir(sourceLanguageFolder()).entryList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name);
    for (const QString& f : files)
        if (f != QLatin1String("en.xml"))
            codes << QFileInfo(f).completeBaseName();
    return codes;
}

} // namespace

class TestLanguageFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other test functions. Skipping or failing here keeps them from
    // running, so they can rely on the source folder and on m_english.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("KV_SOURCE_DIR"))
            QSKIP("KV_SOURCE_DIR not set");
        m_english = readLanguageFile(sourceLanguageFolder() + "/en.xml");
        QVERIFY2(m_english.error.isEmpty(), qPrintable(m_english.error));
        // Guards against a reader that finds almost nothing, which would make a poor reference.
        QVERIFY(m_english.texts.size() > 100);
        QVERIFY2(!translationCodes().isEmpty(), "no translated language file in the i18n folder");
    }

    void translationMatchesEnglish_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString& code : translationCodes())
            QTest::newRow(qPrintable(code)) << code;
    }

    void translationMatchesEnglish()
    {
        QFETCH(QString, code);
        const LanguageFile tr = readLanguageFile(sourceLanguageFolder() + "/" + code + ".xml");
        QVERIFY2(tr.error.isEmpty(), qPrintable(tr.error));
        // The root attribute must repeat the file name, so fr.xml has to say code="fr".
        QCOMPARE(tr.code, code);

        const int row = tableRow(code);
        QVERIFY2(row >= 0, qPrintable(code + " is not a code of the language table"));
        QCOMPARE(tr.name, languageName(row));

        // Problems are collected rather than failing at the first, so one run lists everything
        // wrong with a language.
        QStringList problems;
        for (auto it = m_english.texts.constBegin(); it != m_english.texts.constEnd(); ++it)
            if (!tr.texts.contains(it.key()))
                problems << "missing " + it.key().toString();
        for (auto it = tr.texts.constBegin(); it != tr.texts.constEnd(); ++it) {
            // Without an English entry there is nothing to compare with, and last() on the empty
            // default list would be invalid.
            if (!m_english.texts.contains(it.key())) {
                problems << "not in en.xml: " + it.key().toString();
                continue;
            }
            // The loader keeps the last definition of an id; each one must fit.
            const QStringList wanted = placeholders(m_english.texts.value(it.key()).last());
            for (const QString& text : it.value()) {
                if (text.trimmed().isEmpty())
                    problems << "empty text " + it.key().toString();
                else if (placeholders(text) != wanted)
                    problems << QStringLiteral("placeholders of %1: \"%2\" has %3, English has %4")
                                    .arg(it.key().toString(), text, placeholders(text).join(' '), wanted.join(' '));
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // The program's own loader reads every translation whole: each id gets the
    // file's text, not the English one that fills gaps.
    void loaderReadsTranslation_data() { translationMatchesEnglish_data(); }

    void loaderReadsTranslation()
    {
        QFETCH(QString, code);
        const LanguageFile tr = readLanguageFile(sourceLanguageFolder() + "/" + code + ".xml");
        QVERIFY2(tr.error.isEmpty(), qPrintable(tr.error));
        // A fresh table per row, so no text of a previously loaded language can hide a missing
        // one.
        TextTable table;
        loadLanguageFrom(&table, sourceLanguageFolder(), code);
        QStringList problems;
        // The table id leaves out the section, so an id present in two sections passes only if
        // both end with the same text.
        for (auto it = tr.texts.constBegin(); it != tr.texts.constEnd(); ++it)
            if (table.value(it.key().tableId()) != it.value().last())
                problems << it.key().tableId() + ": \"" + table.value(it.key().tableId()) + "\"";
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // "ids_deleteitem" asks before the selected shapes go and before a
    // calibration of the calibration page goes: in every language it speaks
    // of the selected items, as "ids_deleteallitem" speaks of all of them,
    // and not of shapes.
    void deleteQuestionFitsBothUses_data()
    {
        QTest::addColumn<QString>("code");
        // English is added because the wording rule holds for it too.
        const QStringList codes = translationCodes() << QStringLiteral("en");
        for (const QString& code : codes)
            QTest::newRow(qPrintable(code)) << code;
    }
    void deleteQuestionFitsBothUses()
    {
        QFETCH(QString, code);
        // The word for shapes and the word for items of each language.
        static const QMap<QString, QPair<QString, QString>> words{
            { "en", { "shape", "items" } },       { "bg", { "фигур", "елементи" } },
            { "ca", { "forme", "elements" } },    { "de", { "Form", "Elemente" } },
            { "es", { "forma", "elementos" } },   { "fr", { "forme", "éléments" } },
            { "hans", { "图形", "项目" } },       { "hant", { "圖形", "項目" } },
            { "id", { "bentuk", "item" } },       { "it", { "forme", "elementi" } },
            { "ja", { "図形", "項目" } },         { "ko", { "도형", "항목" } },
            { "pl", { "kształt", "elementy" } }, { "pt", { "forma", "itens" } },
            { "ptbr", { "forma", "itens" } },     { "ru", { "фигур", "объекты" } },
            { "th", { "รูปร่าง", "รายการ" } },    { "tr", { "şekil", "öğeler" } },
            { "uk", { "фігур", "об’єкти" } },
        };
        // A new translation needs its own entry in the map above, or its row fails here.
        QVERIFY2(words.contains(code), qPrintable("no words for " + code));
        const QString shapes = words.value(code).first;
        const QString items = words.value(code).second;
        const LanguageFile file = readLanguageFile(sourceLanguageFolder() + "/" + code + ".xml");
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        // A missing id gives an empty string through value(0), which then fails the check for the
        // items word.
        const QString question = file.texts.value({ "string", QString(), "ids_deleteitem" }).value(0);
        const QString all = file.texts.value({ "string", QString(), "ids_deleteallitem" }).value(0);
        // First confirms that the listed word is the one this language really uses for items.
        // Matching is by substring without case, so a stem such as "фигур" covers its inflected
        // forms.
        QVERIFY2(all.contains(items, Qt::CaseInsensitive), qPrintable(all));
        QVERIFY2(question.contains(items, Qt::CaseInsensitive), qPrintable(question));
        QVERIFY2(!question.contains(shapes, Qt::CaseInsensitive), qPrintable(question));
    }

    void frenchIsShownInFrench()
    {
        if (!QFile::exists(sourceLanguageFolder() + "/fr.xml"))
            QSKIP("no French language file");
        TextTable table;
        // textById() takes no table argument and reads the installed one, so this must come before
        // the lookups below.
        installTextTable(table);
        loadLanguageFrom(&table, sourceLanguageFolder(), QStringLiteral("fr"));
        // A second table that is not installed keeps the English texts at hand for comparison.
        TextTable english;
        parseLanguageFile(&english, sourceLanguageFolder() + "/en.xml", false);
        // Shows that the English table was really filled; otherwise the inequality for
        // "ids_cancel" could pass against an empty text.
        QCOMPARE(english.value("ids_save"), QString("Save"));
        QCOMPARE(textById("ids_save"), QString("Enregistrer"));
        QCOMPARE(textById("ids_whitebalance"), QString("Balance des blancs"));
        QCOMPARE(textById("IDD_PROMTSAVE.yes"), QString("Oui pour tout"));
        QVERIFY(textById("ids_cancel") != english.value("ids_cancel"));
        // The table is a local object, so it is released before it goes out of scope.
        releaseTextTable();
    }

    // The reverse of the tableRow() check in translationMatchesEnglish(): there each file needs a
    // table row, here each row needs a file.
    void everyTableLanguageHasAFile()
    {
        QStringList missing;
        for (int row = 0; row < languageTableSize(); ++row) {
            const QString code = QString::fromLatin1(languageTable()[row].code);
            if (!QFile::exists(sourceLanguageFolder() + "/" + code + ".xml"))
                missing << code;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("no language file for: " + missing.join(' ')));
    }

private:
    // Filled once in initTestCase() and only read afterwards.
    LanguageFile m_english;
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLanguageFiles)

#include "tst_languagefiles.moc"
