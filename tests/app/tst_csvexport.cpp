/*
 * Checks the CSV export of measured shapes from single cells up to the file on disk. Qt Test calls
 * each _data slot to fill a table, then runs the slot of the same name once per row, so number and
 * row cases are added as data. The rows and the header need the captions that initTestCase
 * installs, which stay in place until cleanupTestCase.
 */
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "app/csvexport.h"
#include "base/texttable.h"
#include "measure/measuretypes.h"

using namespace CsvExport;

// QTest::addColumn and QFETCH carry the shape through Qt's meta-type system, which needs this
// declaration at global scope.
Q_DECLARE_METATYPE(ShapeInfo)

namespace {
// A horizontal line from x = 10 to x = 30, hence length 20 and centre x 20. Fields not set here
// keep their defaults, which the expected rows show as empty cells.
ShapeInfo lineRow(const QString& name)
{
    ShapeInfo r;
    r.type = eShapeArbLine;
    r.name = name;
    r.center = QPointF(20, 20);
    r.start = QPointF(10, 20);
    r.end = QPointF(30, 20);
    r.length = 20;
    return r;
}
} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The comma in "Width, px" is deliberate: it makes the header test prove that captions are
        // quoted like any other cell.
        m_texts = TextTable{ { "ids_type", "Type" },       { "ids_name", "Name" },     { "ids_label", "Label" },
                             { "ids_text", "Text" },       { "ids_sheet2", "Center" }, { "ids_sheet7", "Start" },
                             { "ids_sheet8", "End" },      { "ids_sheet3", "Diameter" }, { "ids_perimeter", "Perimeter" },
                             { "ids_sheet4", "Area" },     { "ids_sheet5", "Length" }, { "ids_angle", "Angle" },
                             { "ids_sheet9", "Distance" }, { "ids_width", "Width, px" }, { "ids_line", "Line" },
                             { "ids_point", "Point" },     { "ids_rect", "Rectangle" } };
        installTextTable(m_texts);
    }
    void cleanupTestCase() { releaseTextTable(); }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.00";
        // 2.005 has no exact binary form and lies just below the half, so the expected text comes
        // from Qt's own rounding, not a literal "2.01".
        QTest::newRow("rounded") << 2.005 << QString::number(2.005, 'f', 2);
        QTest::newRow("large, no grouping") << 1234567.891 << "1234567.89";
        // Two decimals would turn this area into 0.00, so values below one keep significant digits
        // instead.
        QTest::newRow("small area, three significant digits") << 0.000706858 << "0.000707";
        QTest::newRow("below one, three significant digits") << 0.5 << "0.500";
        QTest::newRow("not applicable") << -1.0 << "";
        QTest::newRow("nan is not applicable") << qQNaN() << "";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(csvNumberText(value), text);
    }

    void numbersIgnoreTheLocale()
    {
        // Holds the default in force before the switch, to be put back below. German would write
        // 1.234,50, whose comma would split the cell.
        const QLocale old;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(csvNumberText(1234.5), QStringLiteral("1234.50"));
        QLocale::setDefault(old);
    }

    void rows_data()
    {
        QTest::addColumn<ShapeInfo>("row");
        QTest::addColumn<QString>("line");
        QTest::newRow("line") << lineRow("L1")
                              << "Line,L1,,\"(20.00,20.00)\",\"(10.00,20.00)\",\"(30.00,20.00)\",,,,20.00,,,";
        QTest::newRow("comma in name is quoted") << lineRow("a,b")
                                                 << "Line,\"a,b\",,\"(20.00,20.00)\",\"(10.00,20.00)\","
                                                    "\"(30.00,20.00)\",,,,20.00,,,";
        ShapeInfo quotes = lineRow("say \"hi\"");
        quotes.text = "two\nlines";
        QTest::newRow("quotes doubled, line break quoted")
            << quotes
            << "Line,\"say \"\"hi\"\"\",\"two\nlines\",\"(20.00,20.00)\",\"(10.00,20.00)\",\"(30.00,20.00)\",,,,20.00,,,";
        ShapeInfo origin;
        origin.type = eShapePoint;
        origin.name = "Pt1";
        // A point fills only its centre; start and end stay empty even though the centre is (0,0).
        QTest::newRow("point at the origin is written")
            << origin << "Point,Pt1,,\"(0.00,0.00)\",,,,,,,,,";
        ShapeInfo rect;
        rect.type = eShapeRect;
        rect.name = "R1";
        rect.center = QPointF(5, 5);
        rect.end = QPointF(10, 10);
        // Zero is a real angle and is written as 0.00, while the line rows, which set no angle,
        // leave that cell empty.
        rect.angle = 0;
        rect.area = 100;
        QTest::newRow("rectangle corner at the origin")
            << rect << "Rectangle,R1,,\"(5.00,5.00)\",\"(0.00,0.00)\",\"(10.00,10.00)\",,,100.00,,0.00,,";
    }
    void rows()
    {
        QFETCH(ShapeInfo, row);
        QFETCH(QString, line);
        QCOMPARE(csvRowText(row), line);
    }

    void documentLeavesHiddenRowsOutAndQuotesTheHeader()
    {
        ShapeInfo hidden = lineRow("L2");
        hidden.visible = false;
        const QString text = csvDocument({ lineRow("L1"), hidden });
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.size(), 3); // header, one row, and the empty rest after the last line feed
        QCOMPARE(lines[0], QStringLiteral("Type,Name,Text,Center,Start,End,Diameter,Perimeter,Area,Length,Angle,"
                                          "Distance,\"Width, px\""));
        QVERIFY(lines[1].startsWith("Line,L1,"));
        QVERIFY(lines[2].isEmpty());
        // With its only row hidden the document is still the header and its line feed.
        QCOMPARE(csvDocument({ hidden }).count('\n'), 1);
    }

    void fileIsUtf8WithMarkAndReplacesLongerContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        {
            // The inner scope closes the file before the export. The new content is only 12 bytes,
            // mark included, so leftovers of the 4096 would show in the comparison.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'x'));
        }
        QString error;
        QVERIFY(writeCsvFile(path, QStringLiteral("Type\nµm\n"), &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Type\nµm\n").toUtf8());
    }

    void failedWriteIsReportedAndLeavesNothing()
    {
        QTemporaryDir dir;
        // The parent folders do not exist, so the file cannot be created there.
        const QString path = dir.filePath("missing/sub/out.csv");
        QString error;
        QVERIFY(!writeCsvFile(path, QStringLiteral("x\n"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

private:
    TextTable m_texts;
};

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
