// The annotation shapes: text box, scale bar and calibration line, alone,
// through the measurement manager and through the measurement block.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <climits>

#include "measure/infodialog.h"
#include "measure/infotable.h"
#include "measure/kvcalibrationshape.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvscalebar.h"
#include "measure/kvscalebardlg.h"
#include "measure/kvtext.h"
#include "measure/lengthunit.h"
#include "measure/shapeinfo.h"
#include "base/texttable.h"
#include "support_measurehost.h"

namespace {
// The three mouse helpers build the event by hand and pass it straight to the manager, so no
// window is involved. The same point goes in twice, as the event's position and as the image point
// the manager is given.
void press(KvMeasureManager& m, const QPointF& p)
{
    QMouseEvent e(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    m.onMousePress(&e, p);
}
// A move reports no button of its own in Qt; the buttons still down go into the separate held
// state. The default makes the move a drag with the left button.
void move(KvMeasureManager& m, const QPointF& p, Qt::MouseButtons held = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseMove, p, Qt::NoButton, held, Qt::NoModifier);
    m.onMouseMove(&e, p);
}
// For a release the held state is the one after the button went up, so it is empty while the
// button itself is still named.
void release(KvMeasureManager& m, const QPointF& p)
{
    QMouseEvent e(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    m.onMouseRelease(&e, p);
}

// Paints the shape on white and tells whether any pixel changed.
bool paintsSomething(KvShape* s, QColor* seen = nullptr)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read back.
        QPainter painter(&image);
        s->draw(&painter);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // pixel() of an RGB32 image has alpha 255, as qRgb() gives it, so the two values can
            // be compared directly.
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (seen)
                    *seen = image.pixelColor(x, y);
                return true;
            }
        }
    }
    return false;
}

// Columns of the image where the text drawn in the given box has ink.
int inkWidth(KvText& t)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        t.draw(&painter);
    }
    // The limits start crossed, lo at 640 and hi at -1, so an image without ink keeps hi below lo
    // and gives 0. Ink in columns 5 to 9 gives 9 - 5 + 1 = 5.
    int lo = image.width(), hi = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    return hi < lo ? 0 : hi - lo + 1;
}

// A paint device that keeps the texts drawn on it, with their fonts and the
// painter's scale at the time, instead of pixels.
class TextRecorder : public QPaintDevice
{
public:
    struct Drawn
    {
        QString text;
        QFont font;
        // The horizontal factor m11 of the painter's transform. It equals the zoom as long as the
        // painter is scaled but not rotated.
        double scale;
    };
    QList<Drawn> drawn;

    // The texts drawn, one after the other.
    QString joined() const
    {
        QString all;
        for (const Drawn& d : drawn)
            all += d.text;
        return all;
    }

    // QPaintDevice declares this const yet wants a pointer to a changeable engine, which is why
    // m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Size and resolution are taken from a plain 640 x 480 image, so that a font given in points
    // gets the same metrics here as when the shape is painted on a QImage.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_like.width();
        case PdmHeight: return m_like.height();
        case PdmDpiX: case PdmPhysicalDpiX: return m_like.logicalDpiX();
        case PdmDpiY: case PdmPhysicalDpiY: return m_like.logicalDpiY();
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        // Qt wants this ratio as a scaled integer; the factor alone therefore stands for a ratio
        // of 1 and must agree with the case above it.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features keeps QPainter from emulating missing ones, for which it could
        // turn transformed text into paths or pixmaps. The text then arrives in drawTextItem()
        // with its own font and an untouched transform.
        explicit Engine(TextRecorder* owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_owner(owner)
        {
        }
        // The painter becomes active only if this answers true.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // One drawn string may arrive in several items, for instance when a part of it needs
        // another font. That is why tests compare joined() and not a single entry.
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            m_owner->drawn.append({ item.text(), item.font(), painter()->transform().m11() });
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder* m_owner;
    };

    QImage m_like{ 640, 480, QImage::Format_RGB32 };
    mutable Engine m_engine{ this };
};

// Draws the text box as a page at the given zoom draws its shapes.
void drawAtZoom(KvText& t, double zoom, TextRecorder* device)
{
    // The host is not handed to the shape, which finds the zoom through it by itself. It therefore
    // has to exist, with its scale set, for as long as the drawing lasts.
    TestMeasureHost host;
    host.scale = zoom;
    QPainter painter(device);
    // The painter's scale and the scale of the host must be the same number, as the shape is given
    // one and asks for the other.
    painter.scale(zoom, zoom);
    t.draw(&painter);
}

} // namespace

// Qt Test runs the private slots as tests, with init() before each test and each data row. A slot
// whose name ends in _data fills the table from which the slot of the same name fetches its
// values.
class TestScaleShapes : public QObject
{
    Q_OBJECT

private slots:
    // The unit names and dialog texts are looked up in a table, so it has to be installed before
    // the first test that asks for one.
    void initTestCase() { installEnglishTexts(); }
    void init()
    {
        // Bounds and offset are static and shared by all shapes. Setting them anew for each test
        // keeps a value left by one test out of the next.
        KvShape::setImageBounds(QSizeF(640, 480));
        KvShape::setPaintOffset(QPointF(0, 0));
    }

    void constructsWithTypeAndNoLabelItems()
    {
        KvText t;
        KvScaleBar b;
        KvCalibrationShape c;
        const KvShape* all[3] = {&t, &b, &c};
        const int types[3] = {eShapeText, eShapeScaleBar, eShapeCalibration};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(all[i]->type(), types[i]);
            QCOMPARE(all[i]->supportedItems(), 0);
            QCOMPARE(all[i]->shownItems(), 0);
        }
        QVERIFY(t.text().isEmpty());
        QCOMPARE(b.barLength(), 0.0);
        // Incomplete shapes draw and hit-test without harm.
        QVERIFY(!t.hitTest(QPointF(0, 0)));
        QVERIFY(!b.hitTest(QPointF(0, 0)));
        QVERIFY(!c.hitTest(QPointF(0, 0)));
        QVERIFY(!paintsSomething(&t));
        QVERIFY(!paintsSomething(&c));
        // Without its two points the line answers -1, which can't be taken for a measured length
        // of 0.
        QCOMPARE(c.length(), -1.0);
    }

    void textBoxHitsInsideAndElides()
    {
        TestMeasureHost host;
        KvText t;
        t.setPenColor(Qt::black);
        // Not selected, so that the ink counted below is that of the text.
        t.setSelected(false);
        // The corners are given as top right and bottom left on purpose: box() has to sort them
        // into left 100, top 100, width 300 - 100 = 200 and height 200 - 100 = 100.
        t.setPoint(0, QPointF(300, 100));
        t.setPoint(1, QPointF(100, 200));
        QCOMPARE(t.box(), QRectF(100, 100, 200, 100));
        QVERIFY(t.hitTest(QPointF(200, 150))); // the inside, not only the border
        QVERIFY(t.hitTest(QPointF(97, 150)));  // within the tolerance
        QVERIFY(!t.hitTest(QPointF(90, 150)));
        QCOMPARE(t.handleRects().size(), 8);
        // The handles follow the points and not the sorted box: x0 is 300, the x of point 0, and
        // ym is (100 + 200) / 2 = 150. Numbering them from the left edge would give 100 here.
        QCOMPARE(t.handleRects()[1].center(), QPointF(300, 150)); // (x0, ym)
        QCOMPARE(t.labelRect(), QRectF());

        QVERIFY(!paintsSomething(&t)); // empty text: nothing
        t.setText(QStringLiteral("Hi"));
        const int shortInk = inkWidth(t);
        QVERIFY(shortInk > 0);
        // 200 wide letters can't fit into a box of 200 pixels, so the ink has to grow past that of
        // the short text and still end within the box.
        t.setText(QString(200, QLatin1Char('W')));
        const int longInk = inkWidth(t);
        QVERIFY(longInk > shortInk);
        QVERIFY2(longInk <= 200, qPrintable(QString::number(longInk))); // cut to the box
    }

    void textBoxKeepsItsTextZoomedOut_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("full size") << 1.0;
        QTest::newRow("half") << 0.5;
        QTest::newRow("quarter") << 0.25;
        QTest::newRow("double") << 2.0;
    }
    // The text is first drawn at full size in a wide box to learn its font, then the box is
    // narrowed around it and the same text drawn at the zoom of the row. Nothing may be cut off
    // and the font may not change.
    void textBoxKeepsItsTextZoomedOut()
    {
        QFETCH(double, zoom);
        const QString text = QStringLiteral("Specimen 12");
        KvText t;
        t.setText(text);
        t.setPoint(0, QPointF(100, 100));
        t.setPoint(1, QPointF(600, 160));
        // At full size, in a wide box, the whole text in its image-pixel size.
        TextRecorder full;
        drawAtZoom(t, 1.0, &full);
        QCOMPARE(full.joined(), text);
        // Reading the first entry is possible because the comparison above leaves the test if
        // nothing was drawn.
        const QFont font = full.drawn[0].font;
        // The box is made a quarter wider than that text needs.
        const double need = QFontMetricsF(font).horizontalAdvance(text);
        // The spare quarter allows for rounding but not for a font held at a fixed screen size. At
        // zoom 0.5 such a font would take twice the width in image pixels and the text would be
        // cut. A need of 80 gives a width of 100, so the right edge is at 200.
        t.setPoint(1, QPointF(100 + std::ceil(1.25 * need), 160));

        TextRecorder zoomed;
        drawAtZoom(t, zoom, &zoomed);
        QCOMPARE(zoomed.joined(), text);
        // The same size in image pixels: on screen it scales with the zoom.
        for (const TextRecorder::Drawn& d : zoomed.drawn) {
            QCOMPARE(d.font.pointSizeF(), font.pointSizeF());
            QCOMPARE(d.scale, zoom);
        }
    }

    void scaleBarGeometry()
    {
        TestMeasureHost host;
        KvScaleBar b;
        b.setBarLength(200);
        b.setPoint(0, QPointF(500, 400));
        // Point 0 is the middle of the bar: 500 - 100 = 400 and 500 + 100 = 600 are its ends. The
        // ticks reach 12 pixels up and down, from 388 to 412, and are listed end by end with the
        // upper point first.
        QCOMPARE(b.decorPoints(), QList<QPointF>({QPointF(400, 388), QPointF(400, 412), QPointF(600, 388), QPointF(600, 412)}));
        QCOMPARE(b.boundingRect(), QRectF(400, 388, 200, 24));
        QCOMPARE(b.length(), 200.0);
        QCOMPARE(b.labelAnchor(), QPointF(500, 400));
        // Without handles the length can't be changed by dragging an end; it comes from
        // setBarLength().
        QVERIFY(b.handleRects().isEmpty());
        QVERIFY(!b.hitHandle(QPointF(500, 400)));
        QVERIFY(b.hitTest(QPointF(450, 402)));
        QVERIFY(b.hitTest(QPointF(600, 410))); // right tick
        QVERIFY(!b.hitTest(QPointF(500, 380)));
        QColor c;
        QVERIFY(paintsSomething(&b, &c));

        // A bad length gives no bar rather than a nonsense one.
        b.setBarLength(std::nan(""));
        QCOMPARE(b.length(), 0.0);
    }

    void scaleBarText_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QString>("value");
        QTest::newRow("uncalibrated") << 0.0 << 0 << 200.0 << "200";
        // 2e6 pixels per metre is 0.5 um per pixel, so 200 pixels are 100 um and 3 pixels are 1.5
        // um. A whole value is written without decimals, another one with two.
        QTest::newRow("whole micrometres") << 2e6 << int(eUnitMicrometre) << 200.0 << "100";
        QTest::newRow("fraction") << 2e6 << int(eUnitMicrometre) << 3.0 << "1.50";
    }
    void scaleBarText()
    {
        QFETCH(double, resolution);
        QFETCH(int, unit);
        QFETCH(double, pixels);
        QFETCH(QString, value);
        TestMeasureHost host;
        host.resolution = resolution;
        host.unit = unit;
        KvScaleBar b;
        b.setBarLength(pixels);
        b.setPoint(0, QPointF(320, 240));
        const QString t = b.barText().trimmed();
        // The blank after the value matters: it makes "100.00 " fail where "100 " is expected.
        QVERIFY2(t.startsWith(value + QLatin1Char(' ')), qPrintable(t));
        // An ordinary length label reads "L = ..."; the text of a bar is the bare value with its
        // unit.
        QVERIFY2(!t.contains(QLatin1Char('=')), qPrintable(t));
        if (resolution <= 0)
            QVERIFY2(t.endsWith(QStringLiteral("px")), qPrintable(t));
    }

    void calibrationLineTicks()
    {
        KvCalibrationShape h;
        h.setPoint(0, QPointF(100, 50));
        h.setPoint(1, QPointF(300, 50));
        QCOMPARE(h.length(), 200.0);
        QCOMPARE(h.lengthText(), QStringLiteral("200.00 px"));
        QCOMPARE(h.labelAnchor(), QPointF(200, 50));
        // Each end has a tick of 30 pixels to either side, 50 + 30 = 80 and 50 - 30 = 20. The
        // first point of a pair lies along the line's direction (dx, dy) turned to (-dy, dx):
        // below for this line, and to the left for the one going down further on.
        const QList<QPointF> ht = h.decorPoints();
        QCOMPARE(ht.size(), 4);
        const QPointF hx[4] = {{100, 80}, {100, 20}, {300, 80}, {300, 20}};
        for (int i = 0; i < 4; ++i)
            QVERIFY2((ht[i] - hx[i]).manhattanLength() < 1e-9, qPrintable(QString::number(i)));

        KvCalibrationShape v;
        v.setPoint(0, QPointF(100, 50));
        v.setPoint(1, QPointF(100, 250));
        QCOMPARE(v.decorPoints(), QList<QPointF>({QPointF(70, 50), QPointF(130, 50), QPointF(70, 250), QPointF(130, 250)}));
        QVERIFY(v.hitTest(QPointF(100, 150)));
        QVERIFY(v.hitTest(QPointF(125, 250))); // on a tick
        // 20 pixels beside the middle of the line is a miss, although the ticks at the ends reach
        // 30 pixels out.
        QVERIFY(!v.hitTest(QPointF(120, 150)));
        // Index 5 would leave a gap after the two points, so it neither adds a point nor moves
        // one.
        v.setPoint(5, QPointF(0, 0)); // out of range: ignored
        QCOMPARE(v.pointCount(), 2);
        QVERIFY(paintsSomething(&v));
    }

    void calibrationModeReportsDrawnLength()
    {
        TestMeasureHost host;
        host.origin = QPointF(320, 240);
        // The line is expected to be 120 long, 0.6 of this width, and centred on the origin: it
        // runs from x = 260 to x = 380.
        host.visibleWidth = 200;
        KvMeasureManager m;
        QSignalSpy spy(&m, &KvMeasureManager::calibrationLengthChanged);
        m.setCalibrationMode(true);
        KvShape* line = m.calibrationLine();
        QVERIFY(line);
        QCOMPARE(line->type(), int(eShapeCalibration));
        QCOMPARE(m.shapeCount(), 0); // held apart from the list
        QImage image(640, 480, QImage::Format_RGB32);
        {
            // Both lengths are checked after a paint, so the report may come as late as the paint
            // itself.
            QPainter painter(&image);
            m.paint(&painter);
        }
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().at(0).toDouble(), 120.0);

        // Drag the right end 40 pixels further.
        m.setTool(eToolSelect);
        // The press has to land on the right end at 320 + 60 = 380. Two moves of 20 take it to
        // 420, while the left end stays at 260: 420 - 260 = 160.
        press(m, QPointF(380, 240));
        move(m, QPointF(400, 240));
        move(m, QPointF(420, 240));
        release(m, QPointF(420, 240));
        {
            QPainter painter(&image);
            m.paint(&painter);
        }
        QCOMPARE(spy.last().at(0).toDouble(), 160.0);
        m.setCalibrationMode(false);
        QVERIFY(!m.calibrationLine());
    }

    // A dragged text box asks for its text; the property dialog offers the
    // text of every text shape, an empty one too, and its edit is one undo
    // step.
    void textEditedThroughTheDialog()
    {
        TestMeasureHost host;
        // The answer has to be ready before the mouse is released, since the new box asks for its
        // text in the course of the drag.
        host.acceptText = true;
        host.textAnswer = QStringLiteral("Sample A");
        KvMeasureManager m;
        m.setTool(eToolText);
        press(m, QPointF(100, 100));
        move(m, QPointF(300, 160));
        release(m, QPointF(300, 160));
        QCOMPARE(m.shapeCount(), 1);
        KvShape* t = m.shapeAt(0);
        QCOMPARE(t->type(), int(eShapeText));
        QCOMPARE(t->text(), QStringLiteral("Sample A"));
        QVERIFY(paintsSomething(t));

        InfoDialog dlg;
        dlg.setShapeInfo(fillShapeInfo(t, 0));
        QVERIFY(!dlg.valueList()->isRowHidden(InfoDialog::RowText));
        QVERIFY(dlg.valueCell(InfoDialog::RowText)->isEditable());
        dlg.valueCell(InfoDialog::RowText)->setText(QStringLiteral("Sample B"));
        dlg.onAccepted();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Counted after the dialog has closed, so that the one step added below can only come from
        // applyShapeInfo().
        const int steps = m.undoStack()->count();
        m.applyShapeInfo(dlg.shapeInfo());
        QCOMPARE(t->text(), QStringLiteral("Sample B"));
        QCOMPARE(m.undoStack()->count(), steps + 1);
        m.undoStack()->undo();
        QCOMPARE(t->text(), QStringLiteral("Sample A"));

        // A text shape without text (as a block may hold one) can be given one.
        KvText empty;
        // This shape belongs to no manager, so the check ends with the record the dialog gives
        // back.
        empty.setText(QString());
        dlg.setShapeInfo(fillShapeInfo(&empty, 0));
        QVERIFY(!dlg.valueList()->isRowHidden(InfoDialog::RowText));
        QVERIFY(dlg.valueCell(InfoDialog::RowText)->isEditable());
        dlg.valueCell(InfoDialog::RowText)->setText(QStringLiteral("new"));
        dlg.onAccepted();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.shapeInfo().text, QStringLiteral("new"));
    }

    void scaleBarInCalibratedPage()
    {
        TestMeasureHost host;
        host.resolution = 2e6; // 0.5 um per pixel
        host.unit = eUnitMicrometre;
        KvMeasureManager m;
        // 100 um at 2e6 pixels per metre is 100e-6 * 2e6 = 200 pixels. Centred on (320, 240) the
        // bar spans x from 220 to 420, and its ticks y from 228 to 252.
        m.addScaleBar(100.0f, eUnitMicrometre);
        QCOMPARE(m.shapeCount(), 1);
        KvShape* bar = m.shapeAt(0);
        QCOMPARE(bar->type(), int(eShapeScaleBar));
        QCOMPARE(bar->length(), 200.0);
        QCOMPARE(bar->point(0), QPointF(320, 240));
        QCOMPARE(bar->boundingRect(), QRectF(220, 228, 200, 24));
    }

    void blockRoundTripKeepsTextAndScaleBar()
    {
        TestMeasureHost host;
        KvText* t = new KvText;
        t->setPoint(0, QPointF(10, 20));
        t->setPoint(1, QPointF(210, 80));
        // The percent sign, angle brackets and ampersand are characters that a text format may
        // have to escape; they must come back unchanged.
        t->setText(QStringLiteral("Cell 50% <a&b>"));
        t->setPenColor(QColor(0, 0, 255));
        KvScaleBar* b = new KvScaleBar;
        b->setBarLength(150);
        b->setPoint(0, QPointF(300, 400));
        b->setPenColor(QColor(255, 255, 0));
        const QList<KvShape*> in = {t, b};
        const QByteArray value = KvMeasureIo::buildTagValue(in, 2e6);
        double res = 0;
        QList<KvShape*> out;
        QVERIFY(KvMeasureIo::parseTagValue(value, &res, &out));
        QCOMPARE(res, 2e6);
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0]->type(), int(eShapeText));
        QCOMPARE(out[0]->text(), t->text());
        QCOMPARE(out[0]->points(), t->points());
        QCOMPARE(out[0]->penColor(), t->penColor());
        QCOMPARE(out[1]->type(), int(eShapeScaleBar));
        QCOMPARE(out[1]->length(), 150.0);
        QCOMPARE(out[1]->point(0), QPointF(300, 400));
        QCOMPARE(out[1]->decorPoints(), b->decorPoints());
        // The parsed shapes are new objects that belong to the caller, as the two made above do,
        // so both lists are deleted here.
        qDeleteAll(out);
        qDeleteAll(in);
    }

    void dialogParsesLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("length");
        QTest::newRow("plain") << "120" << 120.0f;
        QTest::newRow("decimal") << " 2.5 " << 2.5f;
        // The bytes are the UTF-8 form of two full-width digits, which have to be read like plain
        // ones.
        QTest::newRow("full-width") << QString::fromUtf8("\xef\xbc\x95\xef\xbc\x90") << 50.0f;
        QTest::newRow("text") << "abc" << 0.0f;
        QTest::newRow("empty") << "" << 0.0f;
        // A float ends near 3.4e38, so 1e60 can't be held. It gives 0, the same answer as text
        // that is no number, and not infinity.
        QTest::newRow("beyond float") << "1e60" << 0.0f;
        QTest::newRow("infinite") << "inf" << 0.0f;
        // The sign is kept by the parser; refusing lengths that are not positive is left to the
        // dialog.
        QTest::newRow("negative") << "-5" << -5.0f;
    }
    void dialogParsesLength()
    {
        QFETCH(QString, text);
        QFETCH(float, length);
        QCOMPARE(KvScaleBarDlg::parseLength(text), length);
    }

    void dialogUnitsFollowCalibration()
    {
        KvScaleBarDlg plain(false, eUnitMicrometre);
        QVERIFY(!plain.unitCombo());
        // Without a calibration there is nothing to choose from: the unit is 0, pixels, whatever
        // unit was passed in.
        QCOMPARE(plain.unitIndex(), 0);

        KvScaleBarDlg withUnits(true, eUnitMicrometre);
        QVERIFY(withUnits.unitCombo());
        QCOMPARE(withUnits.unitCombo()->count(), 7);
        QCOMPARE(withUnits.unitIndex(), int(eUnitMicrometre));
        QVERIFY(withUnits.unitCombo()->currentText().contains(textById("ids_abbrum")));
        withUnits.unitCombo()->setCurrentIndex(0);
        QCOMPARE(withUnits.unitIndex(), 0);
    }

    void dialogAcceptsOnlyPositiveLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("50") << "50" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("not a number") << "x" << false;
    }
    void dialogAcceptsOnlyPositiveLengths()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        KvScaleBarDlg dlg(true, eUnitMicrometre);
        // The dialog is never shown, so the only modal widget the timer can find is the refusal
        // message.
        dlg.lengthEdit()->setText(text);
        bool refused = false;
        // The refusal is a modal message; close it as soon as it shows.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&refused] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                refused = true;
                w->close();
            }
        });
        // The message runs its own event loop inside the button press below, and the timer keeps
        // firing there. Without it the test would wait for a user.
        closer.start(20);
        QPushButton* ok = dlg.findChild<QPushButton*>(QStringLiteral("ok"));
        QVERIFY(ok);
        // The button is pressed but not released, so the dialog has to act on the press alone.
        QTest::mousePress(ok, Qt::LeftButton);
        closer.stop();
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
        QCOMPARE(refused, !accepted);
    }

    void dialogLengthGivesBarPixels_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("pixels");
        QTest::newRow("uncalibrated 120") << 0.0 << 0 << 120.0;
        // 50 um at 4e6 pixels per metre is 50e-6 * 4e6 = 200 pixels. With unit 0 in the next row
        // the typed 50 already counts pixels.
        QTest::newRow("um at 4e6 px/m") << 4e6 << int(eUnitMicrometre) << 200.0;
        QTest::newRow("px at 4e6 px/m") << 4e6 << 0 << 50.0;
    }
    void dialogLengthGivesBarPixels()
    {
        QFETCH(double, resolution);
        QFETCH(int, unit);
        QFETCH(double, pixels);
        TestMeasureHost host;
        host.resolution = resolution;
        // The page stays in micrometres for all rows, so the row in pixels shows that the unit
        // chosen in the dialog decides.
        host.unit = eUnitMicrometre;
        KvScaleBarDlg dlg(resolution > 0, eUnitMicrometre);
        dlg.lengthEdit()->setText(resolution > 0 ? QStringLiteral("50") : QStringLiteral("120"));
        if (dlg.unitCombo())
            dlg.unitCombo()->setCurrentIndex(unit);
        KvMeasureManager m;
        m.addScaleBar(dlg.length(), dlg.unitIndex());
        QCOMPARE(m.shapeCount(), 1);
        QCOMPARE(m.shapeAt(0)->length(), pixels);
    }

    void copiesKeepOwnData()
    {
        KvText t;
        t.setPoint(0, QPointF(1, 2));
        t.setPoint(1, QPointF(30, 40));
        t.setText(QStringLiteral("x"));
        KvScaleBar b;
        b.setBarLength(80);
        b.setPoint(0, QPointF(100, 100));
        // The copy is a new object owned by the caller, while the originals live on the stack;
        // hence the two deletes at the end.
        KvShape* tc = KvMeasureManager::cloneShape(&t);
        KvShape* bc = KvMeasureManager::cloneShape(&b);
        QVERIFY(tc && bc);
        QCOMPARE(tc->text(), QStringLiteral("x"));
        QCOMPARE(bc->length(), 80.0);
        QCOMPARE(bc->boundingRect(), b.boundingRect());
        delete tc;
        delete bc;
    }
};

// The macro supplies a main() with a QApplication, which the dialogs need. The moc file has to be
// included after the class, as the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestScaleShapes)
#include "tst_scaleshapes.moc"
