// The choice of panel variants from a camera's kind and capabilities, for
// every combination that decides it, the network devices no simulated
// camera offers included.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "panels/kvvariantchoice.h"

namespace {
using V = KvVariantChoice;
using Cap = V::Capture;
using Exp = V::Exposure;
using WB = V::WhiteBalance;
using Chr = V::Chroma;

// Short names keep a row of the table on one line. Among these three the order counts: ROI wins
// over RGB, and RGB over LL, as net_roi_rgb_lowlight and net_rgb_lowlight show.
constexpr quint32 LL = V::kNetLowLight;
constexpr quint32 RGB = V::kNetRgbWb;
constexpr quint32 ROI = V::kNetRoiWb;
constexpr eCameraKind USB = eCameraUsb;
constexpr eCameraKind NET = eCameraNet;
// SC3 chooses by the exposure rectangle. SC4, SC5 and SC6 each lead to one fixed set of variants,
// in which at most the showing of chroma varies.
constexpr eCameraKind SC3 = eScmosStandard;
constexpr eCameraKind SC4 = eScmosSelector;
constexpr eCameraKind SC5 = eScmosRegister5;
constexpr eCameraKind SC6 = eScmosRegister6;
// A network flag that plays no part in the choice.
constexpr quint32 kOther = 0x4000;

// The camera comes first and the expected choice after it. Rows are filled by position, so a field
// added or moved here has to be moved in the rows too; two neighbouring bools swapped by mistake
// would still compile.
struct Row
{
    // This also becomes the last part of the test's name, so it must be unique and hold just
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // The camera.
    eCameraKind kind;
    // The first two matter for USB alone, where customer wins over trigger: usb_customer_trigger
    // has both set and expects Cap::Customer. The third bears on chromaShown.
    bool customer, trigger, mono;
    // These bits count for the network kind: usb_ignores_net_flags sets all three and still
    // expects the same choice as usb_plain.
    quint32 flags;
    // Decides for SC3: false gives LowLight exposure with AWB, true gives Plain with RGB0. Rows of
    // USB and SC4 set it as well, to show that it changes nothing there.
    bool rect;
    // The choice.
    bool known;
    Cap capture;
    // LowLight is expected in two cases: a network device with LL but neither ROI nor RGB, and an
    // SC3 without the rectangle.
    Exp exposure;
    bool ms;
    WB wb;
    Chr chroma;
    // Chroma is shown for monochrome cameras, except with SC3 and SC5, where it stays hidden. The
    // other two are true in the USB rows and false in the rest.
    bool chromaShown, histShown, setsTrigger;
};

// GoogleTest prints the parameter of a failing test through this operator; without it the report
// would show the raw bytes of the row. It has to stand in the namespace of Row to be found by
// argument lookup.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }

// name                    kind cust  trig   mono   flags              rect   known capture        exposure       ms     wb        chroma        chr    hist   trig
const Row kRows[] = {
    // USB: the capture panel by edition and trigger mode; the rest fixed.
    { "usb_plain",           USB, false, false, false, 0,                false, true, Cap::Plain,    Exp::Plain,    false, WB::TWB,  Chr::Variant0, false, true,  true },
    { "usb_plain_mono",      USB, false, false, true,  0,                false, true, Cap::Plain,    Exp::Plain,    false, WB::TWB,  Chr::Variant0, true,  true,  true },
    { "usb_trigger",         USB, false, true,  false, 0,                false, true, Cap::Trigger,  Exp::Plain,    false, WB::TWB,  Chr::Variant0, false, true,  true },
    { "usb_trigger_mono",    USB, false, true,  true,  0,                false, true, Cap::Trigger,  Exp::Plain,    false, WB::TWB,  Chr::Variant0, true,  true,  true },
    { "usb_customer",        USB, true,  false, false, 0,                false, true, Cap::Customer, Exp::Plain,    false, WB::TWB,  Chr::Variant0, false, true,  true },
    { "usb_customer_mono",   USB, true,  false, true,  0,                false, true, Cap::Customer, Exp::Plain,    false, WB::TWB,  Chr::Variant0, true,  true,  true },
    { "usb_customer_trigger",USB, true,  true,  false, 0,                false, true, Cap::Customer, Exp::Plain,    false, WB::TWB,  Chr::Variant0, false, true,  true },
    { "usb_customer_trig_mono",USB, true,  true,  true,  0,                false, true, Cap::Customer, Exp::Plain,    false, WB::TWB,  Chr::Variant0, true,  true,  true },
    { "usb_ignores_net_flags",USB, false, false, false, ROI | RGB | LL,   true,  true, Cap::Plain,    Exp::Plain,    false, WB::TWB,  Chr::Variant0, false, true,  true },
    // Network: the first of 0x800, 0x40, 0x20 the device carries decides.
    { "net_none",            NET, false, false, false, 0,                false, true, Cap::Plain,    Exp::Plain,    false, WB::TWB,  Chr::Variant0, false, false, false },
    { "net_other_flag_only", NET, false, false, false, kOther,           false, true, Cap::Plain,    Exp::Plain,    false, WB::TWB,  Chr::Variant0, false, false, false },
    { "net_lowlight",        NET, false, false, false, LL,               false, true, Cap::Plain,    Exp::LowLight, false, WB::AWB,  Chr::Variant0, false, false, false },
    { "net_lowlight_mono",   NET, false, false, true,  LL,               false, true, Cap::Plain,    Exp::LowLight, false, WB::AWB,  Chr::Variant0, true,  false, false },
    { "net_rgb",             NET, false, false, false, RGB,              false, true, Cap::Plain,    Exp::Plain,    false, WB::RGB0, Chr::Variant0, false, false, false },
    { "net_rgb_mono",        NET, false, false, true,  RGB,              false, true, Cap::Plain,    Exp::Plain,    false, WB::RGB0, Chr::Variant0, true,  false, false },
    { "net_rgb_lowlight",    NET, false, false, false, RGB | LL,         false, true, Cap::Plain,    Exp::Plain,    false, WB::RGB0, Chr::Variant0, false, false, false },
    { "net_roi",             NET, false, false, false, ROI,              false, true, Cap::Plain,    Exp::Plain,    false, WB::ROI,  Chr::Variant0, false, false, false },
    { "net_roi_mono",        NET, false, false, true,  ROI,              false, true, Cap::Plain,    Exp::Plain,    false, WB::ROI,  Chr::Variant0, true,  false, false },
    { "net_roi_lowlight",    NET, false, false, false, ROI | LL,         false, true, Cap::Plain,    Exp::Plain,    false, WB::ROI,  Chr::Variant0, false, false, false },
    { "net_roi_rgb",         NET, false, false, false, ROI | RGB,        false, true, Cap::Plain,    Exp::Plain,    false, WB::ROI,  Chr::Variant0, false, false, false },
    { "net_roi_rgb_lowlight",NET, false, false, false, ROI | RGB | LL,   false, true, Cap::Plain,    Exp::Plain,    false, WB::ROI,  Chr::Variant0, false, false, false },
    { "net_all_and_other",   NET, false, false, true,  ROI|RGB|LL|kOther,false, true, Cap::Plain,    Exp::Plain,    false, WB::ROI,  Chr::Variant0, true,  false, false },
    // Network capture is always plain, whatever the edition or trigger mode.
    { "net_customer_trigger",NET, true,  true,  false, LL,               false, true, Cap::Plain,    Exp::LowLight, false, WB::AWB,  Chr::Variant0, false, false, false },
    // Standard sCMOS: the exposure rectangle decides; chroma left alone.
    { "scmos3_no_rect",      SC3, false, false, false, 0,                false, true, Cap::Plain,    Exp::LowLight, false, WB::AWB,  Chr::Keep,     false, false, false },
    { "scmos3_no_rect_mono", SC3, false, false, true,  0,                false, true, Cap::Plain,    Exp::LowLight, false, WB::AWB,  Chr::Keep,     false, false, false },
    { "scmos3_rect",         SC3, false, false, false, 0,                true,  true, Cap::Plain,    Exp::Plain,    false, WB::RGB0, Chr::Keep,     false, false, false },
    { "scmos3_rect_ignores",  SC3, true,  true,  true,  ROI,              true,  true, Cap::Plain,    Exp::Plain,    false, WB::RGB0, Chr::Keep,     false, false, false },
    // sCMOS register lines: milliseconds; kind 5 never shows chroma.
    { "scmos4",              SC4, false, false, false, 0,                false, true, Cap::Plain,    Exp::Plain,    true,  WB::RGB1, Chr::Variant1, false, false, false },
    { "scmos4_mono",         SC4, false, false, true,  0,                true,  true, Cap::Plain,    Exp::Plain,    true,  WB::RGB1, Chr::Variant1, true,  false, false },
    { "scmos5",              SC5, false, false, false, 0,                false, true, Cap::Plain,    Exp::Plain,    true,  WB::RGB1, Chr::Variant1, false, false, false },
    { "scmos5_mono",         SC5, false, false, true,  0,                false, true, Cap::Plain,    Exp::Plain,    true,  WB::RGB1, Chr::Variant1, false, false, false },
    { "scmos6",              SC6, false, false, false, 0,                false, true, Cap::Plain,    Exp::Plain,    true,  WB::ROI,  Chr::Variant0, false, false, false },
    { "scmos6_mono_ignores",  SC6, false, true,  true,  LL,               false, true, Cap::Plain,    Exp::Plain,    true,  WB::ROI,  Chr::Variant0, true,  false, false },
};

// Empty because the test needs no set-up; the class gives the parameter type and ties the test to
// its table of rows.
class VariantChoice : public ::testing::TestWithParam<Row>
{
};

TEST_P(VariantChoice, PicksTheVariants)
{
    const Row& row = GetParam();
    V::Camera cam;
    cam.kind = row.kind;
    cam.customer = row.customer;
    cam.trigger = row.trigger;
    cam.monochrome = row.mono;
    cam.netFlags = row.flags;
    cam.exposureRect = row.rect;
    // Traced for net_rgb_lowlight: the kind is NET and the flags are RGB | LL, so RGB decides and
    // the result is RGB0 with Plain exposure. With LL alone, as in net_lowlight, it would be AWB
    // with LowLight.
    const V::Result r = V::choose(cam);
    // EXPECT rather than ASSERT, so that one run reports each field that differs. The rows all
    // expect known to be true; the false case is left to UnknownKind.
    EXPECT_EQ(r.known, row.known);
    EXPECT_EQ(r.capture, row.capture);
    EXPECT_EQ(r.exposure, row.exposure);
    EXPECT_EQ(r.millisecondMode, row.ms);
    EXPECT_EQ(r.whiteBalance, row.wb);
    EXPECT_EQ(r.chroma, row.chroma);
    EXPECT_EQ(r.chromaShown, row.chromaShown);
    EXPECT_EQ(r.histogramShown, row.histShown);
    EXPECT_EQ(r.setsTriggerCapable, row.setsTrigger);
}

// The lambda names the tests after their rows, as in
// Cameras/VariantChoice.PicksTheVariants/usb_plain, so a row can be picked with a filter and keeps
// its name when others are put in front of it.
INSTANTIATE_TEST_SUITE_P(Cameras, VariantChoice, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Kinds without panels leave every variant as it is.
class UnknownKind : public ::testing::TestWithParam<int>
{
};

// The parameter is an int, so that numbers can be tried that the test does not have to name as a
// camera kind.
TEST_P(UnknownKind, ChangesNothing)
{
    V::Camera cam;
    cam.kind = eCameraKind(GetParam());
    // These inputs would affect the choice for a known kind: trigger for USB, the ROI flag for a
    // network device. An unknown kind has to be turned down in spite of them.
    cam.trigger = true;
    cam.monochrome = true;
    cam.netFlags = V::kNetRoiWb;
    EXPECT_FALSE(V::choose(cam).known);
    // The USB rows expect true here, so this would catch an unknown kind being treated as USB.
    EXPECT_FALSE(V::choose(cam).setsTriggerCapable);
}

// No naming function is given, so the tests are numbered from 0 in this order: ChangesNothing/0 is
// eCameraNone and ChangesNothing/2 is -1.
INSTANTIATE_TEST_SUITE_P(Kinds, UnknownKind, ::testing::Values(int(eCameraNone), 7, -1));
} // namespace
