// Settings of a simulated USB camera: persistence per camera, rectangles,
// resolutions and the exposure slider.
#include <QSignalSpy>
#include <QtTest>

#include "base/settingsstore.h"
#include "camera/kvucamera.h"
#include "support_camera.h"

using C = CameraParam;

// Drives KvUCamera through its setters and checks the outcome by three routes: the camera's own
// parameters, the settings store and the SDK's getters called on the device handle. The SDK must
// be loaded before a camera is looked up or opened, so initTestCase does that once ahead of the
// other slots. A slot that needs a device makes its TestCameraHost before the KvUCamera, so the
// host is destroyed last. The slider and bandwidth checks are plain arithmetic and open nothing.
class TestUsbSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour, mono\n"));
        QVERIFY(loadSimulatedSdk());
    }

    void defaultRectangleIsCentred()
    {
        TestCameraHost host;
        UsbDeviceInfo mono;
        QVERIFY(findUsbCamera(QStringLiteral("Mono"), &mono));
        // The settings group is named by the display name in UTF-8. The byte array has to stay
        // alive as long as its constData() pointer is in use.
        const QByteArray group = QString::fromWCharArray(mono.displayname).toUtf8();
        // Written before open(), which picks the stored index up; index 2 gives the 1000 x 750
        // frame the numbers below rest on.
        writeSetting(group.constData(), "PreviewResolution", 2);
        KvUCamera cam(mono);
        QCOMPARE(cam.open(), 0);
        QRect ex, wb;
        cam.getAuxRects(&ex, &wb);
        // 1000 x 750: left (1000 - 320) / 2, top (750 - 240) / 2, 320 x 240.
        QCOMPARE(wb, QRect(340, 255, 320, 240));
        QCOMPARE(ex, QRect(340, 255, 320, 240));
        cam.close();
        // Stored with one past the last column and row.
        QCOMPARE(readSettingInRange(group.constData(), "WBRectRightP", 0, 0, 100000), 660);
        // 255 + 240 = 495, whereas QRect::bottom() would give 494.
        QCOMPARE(readSettingInRange(group.constData(), "WBRectBottomP", 0, 0, 100000), 495);
    }

    void parametersPersistPerCamera()
    {
        TestCameraHost host;
        UsbDeviceInfo colour, mono;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &colour));
        QVERIFY(findUsbCamera(QStringLiteral("Mono"), &mono));
        {
            // The block ends this object's life, so what the next one shows cannot come from its
            // members.
            KvUCamera cam(colour);
            QCOMPARE(cam.open(), 0);
            cam.onAutoExpStateChanged(Qt::Unchecked);
            cam.onExpTimeValueChanged(12345);
            cam.onHueValueChanged(-40);
            cam.onLightFrequencyClicked(eLightAc50);
            cam.onCurPreviewResIndexChanged(2);
            cam.close();
        }
        {
            KvUCamera cam(colour);
            QCOMPARE(cam.open(), 0);
            const CameraParam& p = cam.currentParams();
            QCOMPARE(p[C::AutoExposureEnable].value, 0);
            QCOMPARE(p[C::ExposureTime].value, 12345);
            QCOMPARE(p[C::Hue].value, -40);
            QCOMPARE(p[C::PowerFrequency].value, qint64(eLightAc50));
            QCOMPARE(p[C::PreviewResolution].value, 2);
            QCOMPARE(cam.frameSize(), QSize(648, 486));
            // The device took the stored values back at open.
            int hz = -1, hue = 0;
            sdkEntry<PKovracam_get_HZ>(&SdkEntryTable::Kovracam_get_HZ)(cam.deviceHandle(), &hz);
            sdkEntry<PKovracam_get_Hue>(&SdkEntryTable::Kovracam_get_Hue)(cam.deviceHandle(), &hue);
            QCOMPARE(hz, 1);
            QCOMPARE(hue, -40);
            cam.close();
        }
        {
            // Another camera keeps its own group.
            KvUCamera cam(mono);
            QCOMPARE(cam.open(), 0);
            // Only a difference is asked for, as the mono camera's own exposure time is not fixed
            // here.
            QVERIFY(cam.currentParams()[C::ExposureTime].value != 12345);
            cam.close();
        }
    }

    void storedValuesAreClampedToTheDeviceRange()
    {
        TestCameraHost host;
        UsbDeviceInfo mono;
        QVERIFY(findUsbCamera(QStringLiteral("Mono"), &mono));
        const QByteArray group = QString::fromWCharArray(mono.displayname).toUtf8();
        writeSetting(group.constData(), "PreviewResolution", 3); // one past the last of three
        writeSetting(group.constData(), "ExposureTime", 999999999);
        KvUCamera cam(mono);
        QCOMPARE(cam.open(), 0);
        const CameraParam& p = cam.currentParams();
        QCOMPARE(p[C::PreviewResolution].value, 2);
        // Compared with the maximum the camera reports, so the check does not depend on a fixed
        // range.
        QCOMPARE(p[C::ExposureTime].value, p[C::ExposureTime].max);
        QCOMPARE(cam.frameSize(), QSize(1000, 750));
        // A monochrome model has no colour settings.
        for (int e : {C::WhiteBalanceTemp, C::WhiteBalanceTint, C::Saturation, C::Hue, C::Brightness,
                      C::MonochromeEnable})
            QVERIFY(!cam.defaultParams()[e].supported);
        QVERIFY(!cam.isColor());
        cam.close();
    }

    void rectanglesSurviveRoundTripsUnderFlips_data()
    {
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::newRow("none") << false << false;
        QTest::newRow("h") << true << false;
        QTest::newRow("v") << false << true;
        QTest::newRow("hv") << true << true;
    }

    void rectanglesSurviveRoundTripsUnderFlips()
    {
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        TestCameraHost host;
        UsbDeviceInfo colour;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &colour));
        KvUCamera cam(colour);
        QCOMPARE(cam.open(), 0);
        // Index 2 is 648 x 486 on this camera; the mirrored numbers below are worked out from that
        // size.
        cam.onCurPreviewResIndexChanged(2);
        cam.onHFlipClicked(hflip);
        cam.onVFlipClicked(vflip);
        const QRect r(QPoint(10, 20), QPoint(109, 99)); // inclusive pixel ranges
        cam.onAuxRectChanged(r, eAuxRectExposure);
        // A conversion that is off by one would drift further with each read. The odd number of
        // reads also keeps a wrongly repeated mirroring from cancelling itself out.
        for (int i = 0; i < 3; ++i)
            cam.readAuxRects();
        QRect ex, wb;
        cam.getAuxRects(&ex, &wb);
        QCOMPARE(ex, r);
        // The device holds the mirrored range with exclusive right and bottom.
        KovracamRect k {};
        sdkEntry<PKovracam_get_AEAuxRect>(&SdkEntryTable::Kovracam_get_AEAuxRect)(cam.deviceHandle(), &k);
        // Mirroring swaps the edges: the device's left comes from the view's right. With hflip,
        // left is 648 - 1 - 109 = 538 and right is 637 + 1 = 638, still 100 wide. With vflip, top
        // is 386 and bottom 466, still 80 high.
        QCOMPARE(k.left, hflip ? 648 - 1 - 109 : 10);
        QCOMPARE(k.right, (hflip ? 648 - 1 - 10 : 109) + 1);
        QCOMPARE(k.top, vflip ? 486 - 1 - 99 : 20);
        QCOMPARE(k.bottom, (vflip ? 486 - 1 - 20 : 99) + 1);
        cam.onHFlipClicked(false);
        cam.onVFlipClicked(false);
        cam.close();
    }

    void oneShotWhiteBalanceIsStoredOnTheGuiThread()
    {
        TestCameraHost host;
        UsbDeviceInfo colour;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &colour));
        KvUCamera cam(colour);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        cam.onWBTempValueChanged(3000); // far from the lamp's colour
        // Attached after the temperature is set, so events sent directly by that call are not
        // taken for the result.
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onWBClicked();
        int temp = 0, tint = 0;
        // The result arrives through the event loop, so the test waits for it. Zero stands for
        // "not yet seen", and both values must have come before the wait ends.
        QVERIFY(waitUntil([&] {
            for (const auto& e : events) {
                if (e.at(0).value<eEvent>() == eEvtTemperature)
                    temp = e.at(1).toInt();
                if (e.at(0).value<eEvent>() == eEvtTint)
                    tint = e.at(1).toInt();
            }
            return temp != 0 && tint != 0;
        }, kFrameWaitMs));
        QCOMPARE(cam.currentParams()[C::WhiteBalanceTemp].value, temp);
        QCOMPARE(cam.currentParams()[C::WhiteBalanceTint].value, tint);
        // Without this, a balance that merely reported the starting temperature would pass.
        QVERIFY(temp != 3000);
        cam.close();
    }

    void exposureSliderMapping()
    {
        KvCamera cam;
        int lo = 0, hi = 0;
        // Position and time are tied by time = position³ / 1000, so the range has to be set first.
        // For 100 the cube root of 100000 is about 46.4, rounded up to 47; for 1000000 it is
        // exactly 1000.
        cam.setExpTimeRange(100, 1000000, &lo, &hi);
        QCOMPARE(lo, 47);
        QCOMPARE(hi, 1000);
        // The cube would give 103 here, but the end position stands for the exact minimum.
        QCOMPARE(cam.sliderPosToExpTime(47), 100);
        QCOMPARE(cam.sliderPosToExpTime(1000), 1000000);
        QCOMPARE(cam.sliderPosToExpTime(500), 125000000 / 1000);
        QCOMPARE(cam.expTimeToSliderPos(125001), 500);
        // Times outside the range stop at the slider's ends: 1 would fall at position 10, and
        // 5000000 near 1710.
        QCOMPARE(cam.expTimeToSliderPos(1), 47);
        QCOMPARE(cam.expTimeToSliderPos(5000000), 1000);
        // A range the camera does not have gives a zero slider, no division.
        cam.setExpTimeRange(0, 0, &lo, &hi);
        QCOMPARE(hi, 0);
        QCOMPARE(cam.expTimeToSliderPos(1000), 0);
        QCOMPARE(cam.sliderPosToExpTime(10), 0);
    }

    // The expected option falls as the pixel count rises: about 2.1 million gives 50, 5.0 million
    // 35, 12 million 25 and 19.8 million 15.
    void bandwidthByPixelCount_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("option");
        QTest::newRow("2592x1944") << 2592 << 1944 << 35;
        QTest::newRow("1920x1080") << 1920 << 1080 << 50;
        QTest::newRow("4000x3000") << 4000 << 3000 << 25;
        QTest::newRow("5440x3648") << 5440 << 3648 << 15;
    }

    void bandwidthByPixelCount()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, option);
        // Widened before multiplying, so the product is formed in 64 bits.
        QCOMPARE(KvUCamera::bandwidthFor(qint64(w) * h), option);
    }

    void closedCameraIgnoresSetters()
    {
        TestCameraHost host;
        UsbDeviceInfo colour;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &colour));
        KvUCamera cam(colour);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onExpTimeValueChanged(1000);
        cam.onHueValueChanged(10);
        cam.onCaptureImageClicked();
        // An image notice that reaches a camera which was never opened must pass without any
        // event.
        cam.onEventCome(KOVRACAM_EVENT_IMAGE, 0);
        QCOMPARE(events.count(), 0);
        QCOMPARE(cam.currentParams()[C::ExposureTime].value, 0);
    }
};

QTEST_MAIN(TestUsbSettings)
#include "tst_usbsettings.moc"
