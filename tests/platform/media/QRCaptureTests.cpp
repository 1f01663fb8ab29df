/*
 * Checks the path from a camera picture to a scanned code: a device feeds a capture session, whose
 * metadata output decodes the pictures and tells a delegate on the main queue. Codes are drawn
 * with ZXing's writer, altered if a test needs it, and pushed through a test source or written to
 * image files that a file camera shows. The fixture's listener records every call, and tests wait
 * for that record to grow. Camera access and the installed source belong to CaptureDevice and not
 * to one test, so the fixture sets them up and puts them back. The tests also cover starting and
 * stopping, the limits on inputs and outputs, and the preview layer.
 */
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <fstream>
#include <random>
#include <set>

#include "MediaTestSupport.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/TestPattern.h"
#include "platform/media/capture/CaptureMetadataOutput.h"
#include "platform/media/capture/CaptureSession.h"
#include "platform/media/capture/CaptureVideoPreviewLayer.h"
#include "platform/media/capture/SyntheticDevices.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"
#include "support/ManualClockTest.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

using media::CaptureDevice;
using media::CaptureDeviceInput;
using media::CaptureMetadataOutput;
using media::CaptureSession;
using media::MediaType;
using media::MetadataMachineReadableCodeObject;
using media::MetadataObject;
using media::MetadataObjectType;
using media::VideoFrame;
using media::VideoFramePtr;
using mediatest::waitUntil;

namespace {

// A code drawn the way ZXing's writer makes it: black modules on white, `scale` pixels a module,
// with its quiet zone, placed at (x, y) on a picture.
void drawCode(VideoFrame& picture, const std::string& text, int x, int y, int size,
              ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode) {
    // The size is that of the whole drawing in pixels, margin included. UTF-8 is set so that text
    // outside Latin scripts can be encoded.
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(4);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    // A QR code is square; a linear barcode is drawn a third as high as it is wide, so a size of
    // 400 gives 133 rows.
    const auto matrix = writer.encode(text, size, format == ZXing::BarcodeFormat::QRCode ? size : size / 3);
    for (int row = 0; row < matrix.height(); ++row) {
        for (int column = 0; column < matrix.width(); ++column) {
            // What runs over the right or bottom edge is left out. The left and top are not
            // checked, so x and y must not be negative.
            if (y + row >= picture.height() || x + column >= picture.width()) continue;
            std::uint8_t* p = picture.row(y + row) + static_cast<std::size_t>(x + column) * 4;
            // The fourth byte is left alone and keeps the opacity the picture was made with.
            p[0] = p[1] = p[2] = matrix.get(column, row) ? 0 : 255;
        }
    }
}

std::shared_ptr<VideoFrame> whitePicture(int width, int height) {
    auto picture = std::make_shared<VideoFrame>(width, height);
    // Fills all four bytes of each pixel, which makes the picture opaque as well as white.
    std::fill(picture->data(), picture->data() + picture->byteCount(), 255);
    return picture;
}

// The picture turned a quarter clockwise.
std::shared_ptr<VideoFrame> turned(const VideoFrame& picture) {
    // Width and height change places. The pixel at (x, y) goes to row x, column height - 1 - y: in
    // a 640 × 480 picture the bottom left one, (0, 479), lands at (0, 0), and the top left one at
    // (479, 0).
    auto out = std::make_shared<VideoFrame>(picture.height(), picture.width());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            std::copy_n(picture.row(y) + x * 4, 4, out->row(x) + (picture.height() - 1 - y) * 4);
    return out;
}

// Light modules on dark, as a code shown on a dark screen.
std::shared_ptr<VideoFrame> inverted(const VideoFrame& picture) {
    auto out = std::make_shared<VideoFrame>(picture.width(), picture.height());
    // Every fourth byte is the opacity and is copied; inverting it would turn an opaque picture
    // transparent.
    for (std::size_t i = 0; i < picture.byteCount(); ++i)
        out->data()[i] = i % 4 == 3 ? picture.data()[i] : static_cast<std::uint8_t>(255 - picture.data()[i]);
    return out;
}

void addNoise(VideoFrame& picture, int amount) {
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> offset(-amount, amount);
    for (std::size_t i = 0; i < picture.byteCount(); ++i) {
        if (i % 4 == 3) continue;
        // Clamped before the cast, as a byte would wrap: 255 + 30 would become 29 and put a dark
        // speck on white.
        picture.data()[i] = static_cast<std::uint8_t>(std::clamp(picture.data()[i] + offset(random), 0, 255));
    }
}

// Keeps one entry in both calls and onMain for each call it gets, so the last entries of the two
// belong together. A call with no readable text still counts, as an empty list.
class Listener final : public media::CaptureMetadataOutputObjectsDelegate {
public:
    void metadataOutput(CaptureMetadataOutput&, const std::vector<std::shared_ptr<MetadataObject>>& objects) override {
        onMain.push_back(core::RunLoop::isMainThread());
        std::vector<std::string> texts;
        for (const auto& object : objects) {
            auto code = std::dynamic_pointer_cast<MetadataMachineReadableCodeObject>(object);
            if (code && code->stringValue()) texts.push_back(*code->stringValue());
            last = objects;
        }
        calls.push_back(texts);
    }
    std::vector<std::vector<std::string>> calls;
    std::vector<bool> onMain;
    // The objects of the latest call that brought any.
    std::vector<std::shared_ptr<MetadataObject>> last;
};

class QRCaptureTest : public testsupport::ManualClockTest {
protected:
    // Access is granted by override, so no test depends on the permissions of the machine. The
    // source is installed as the test camera, which is how startScanner comes to find it as the
    // default device.
    void SetUp() override {
        testsupport::ManualClockTest::SetUp();
        CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Authorized);
        source = media::TestFrameSource::make();
        CaptureDevice::installTestVideoSource(source);
    }
    // The session goes first, while its camera is still installed. The source and the override
    // would otherwise carry over into the next test.
    void TearDown() override {
        session.reset();
        CaptureDevice::installTestVideoSource(nullptr);
        CaptureDevice::setAuthorizationOverride(MediaType::Video, std::nullopt);
        testsupport::ManualClockTest::TearDown();
    }

    // The scanner's set-up: the default camera, a metadata output for QR codes told on the main
    // queue, started.
    void startScanner() {
        // May be called again in one test: it replaces the session and output, while the listener
        // and its record stay.
        session = CaptureSession::make();
        // Asks for the default device, not for the fixture's source, so the same set-up also
        // serves the test that uses a file camera.
        auto input = CaptureDeviceInput::make(CaptureDevice::defaultDevice(MediaType::Video));
        ASSERT_TRUE(input) << input.error();
        ASSERT_TRUE(session->canAddInput(*input));
        session->addInput(*input);
        output = CaptureMetadataOutput::make();
        ASSERT_TRUE(session->canAddOutput(output));
        session->addOutput(output);
        EXPECT_EQ(output->availableMetadataObjectTypes(), std::vector{MetadataObjectType::QRCode});
        // Has to come after the input is added: an output takes no types before its session has a
        // camera.
        output->setMetadataObjectTypes({MetadataObjectType::QRCode});
        output->setMetadataObjectsDelegate(listener, core::DispatchQueue::main());
        session->startRunning();
        ASSERT_TRUE(session->isRunning());
    }

    // A live camera shows the same picture again and again: pushed until the listener hears.
    bool pushUntilTold(const VideoFramePtr& picture) {
        // Returns at the first new call, whatever it says, so callers check the text themselves.
        // With 100 attempts of up to 0.1 seconds it gives up after about 10 seconds.
        const auto before = listener->calls.size();
        for (int attempt = 0; attempt < 100; ++attempt) {
            source->push(picture);
            if (waitUntil([&] { return listener->calls.size() > before; }, 0.1)) return true;
        }
        return false;
    }
    // Pushed a few times, then a picture of a known code until that is told: true when that code
    // is all that was heard (pictures are read one at a time, in order, so the first ones were
    // read, or skipped, before it).
    bool pushAndHearNothing(const VideoFramePtr& picture) {
        const auto before = listener->calls.size();
        for (int attempt = 0; attempt < 5; ++attempt) source->push(picture);
        auto marker = whitePicture(640, 480);
        drawCode(*marker, "cs_qr_marker", 220, 140, 200);
        // Both checks are needed. A call caused by the first pictures could end the wait early,
        // which the text shows, or come before the marker's, which the count shows.
        return pushUntilTold(marker) && listener->calls.size() == before + 1 &&
               listener->calls.back() == std::vector<std::string>{"cs_qr_marker"};
    }

    testsupport::TempHome home;
    std::shared_ptr<media::TestFrameSource> source;
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureMetadataOutput> output;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(QRCaptureTest, CodesInPicturesReachTheDelegateInTheDecodersOrder) {
    startScanner();
    const std::string longText = [] {
        std::string text;
        // Each round is 16 characters but 26 bytes in UTF-8, so 40 rounds make 1040 bytes: a dense
        // code, hence the larger picture and drawing below.
        for (int i = 0; i < 40; ++i) text += "扫码登录 Quenvaro ✓ ";
        return text;
    }();
    const std::string hex = "0123456789abcdefABCDEF0123456789";

    auto plain = whitePicture(640, 480);
    drawCode(*plain, "cs_qr_abcd1234", 220, 140, 200);
    auto scaledUp = whitePicture(1920, 1080); // larger than the decoder takes: shrunk first
    drawCode(*scaledUp, "cs_qr_big", 600, 200, 700);
    auto turnedAndNoisy = whitePicture(640, 480);
    drawCode(*turnedAndNoisy, "morvexzembra://cs/login?token=t0k", 200, 120, 240);
    turnedAndNoisy = turned(*turnedAndNoisy);
    // Added after turning. With an amount of 40, black stays at or below 40 and white at or above
    // 215, so the modules remain distinct.
    addNoise(*turnedAndNoisy, 40);
    auto longCode = whitePicture(800, 800);
    drawCode(*longCode, longText, 50, 50, 700);
    auto hexCode = whitePicture(640, 480);
    drawCode(*hexCode, hex, 200, 120, 240);
    auto lightOnDark = whitePicture(640, 480);
    drawCode(*lightOnDark, "cs_qr_dark5creen", 220, 140, 200);
    lightOnDark = inverted(*lightOnDark);

    struct Case {
        const char* name;
        VideoFramePtr picture;
        std::string text;
    } cases[] = {
        {"plain", plain, "cs_qr_abcd1234"},
        {"large picture", scaledUp, "cs_qr_big"},
        {"turned with noise", turnedAndNoisy, "morvexzembra://cs/login?token=t0k"},
        {"long UTF-8 text", longCode, longText},
        {"32 hexadecimal digits", hexCode, hex},
        {"light on dark", lightOnDark, "cs_qr_dark5creen"},
    };
    // One running scanner reads all the pictures in turn. Neighbouring cases carry different
    // texts, so a late call for the one before would not pass for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pushUntilTold(c.picture));
        EXPECT_EQ(listener->calls.back(), std::vector<std::string>{c.text});
        EXPECT_TRUE(listener->onMain.back());
    }

    // Corners lie around the code, in picture coordinates.
    auto code = std::dynamic_pointer_cast<MetadataMachineReadableCodeObject>(listener->last.at(0));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->type(), MetadataObjectType::QRCode);
    ASSERT_EQ(code->corners().size(), 4u);
    // Bounds are fractions of the picture. The last case was drawn from x = 220 to 420 of 640,
    // which is 0.34 to 0.66, so the code must lie between a quarter and three quarters.
    EXPECT_GT(code->bounds().origin.x, 0.25);
    EXPECT_LT(code->bounds().maxX(), 0.75);

    // Two codes in one picture: both, in the decoder's order.
    auto two = whitePicture(800, 400);
    drawCode(*two, "cs_qr_left1", 40, 80, 260);
    drawCode(*two, "cs_qr_right2", 460, 80, 260);
    // Decoding directly gives the order to compare with. The test does not fix which code comes
    // first, only that the delegate hears the same order.
    const auto decoded = CaptureMetadataOutput::decode(*two);
    ASSERT_EQ(decoded.size(), 2u);
    std::vector<std::string> order;
    for (const auto& object : decoded)
        order.push_back(*std::dynamic_pointer_cast<MetadataMachineReadableCodeObject>(object)->stringValue());
    ASSERT_TRUE(pushUntilTold(two));
    EXPECT_EQ(listener->calls.back(), order);
    EXPECT_EQ((std::set<std::string>{order.begin(), order.end()}),
              (std::set<std::string>{"cs_qr_left1", "cs_qr_right2"}));

    // No code, and a code of another kind: nothing is told.
    EXPECT_TRUE(pushAndHearNothing(whitePicture(640, 480)));
    // A valid code that the writer can draw, but not of the one type the output was asked for.
    auto barcode = whitePicture(640, 480);
    drawCode(*barcode, "CODE128TEXT", 100, 200, 400, ZXing::BarcodeFormat::Code128);
    EXPECT_TRUE(pushAndHearNothing(barcode));
}

TEST_F(QRCaptureTest, SessionStartsStopsRestartsAndOwnsItsCamera) {
    startScanner();
    auto picture = whitePicture(640, 480);
    drawCode(*picture, "cs_qr_session", 220, 140, 200);
    ASSERT_TRUE(pushUntilTold(picture));

    // Stopped: what is pushed, even a picture already being read, reaches no one.
    source->push(picture);
    session->stopRunning();
    EXPECT_FALSE(session->isRunning());
    // Counted once stopRunning has returned, so calls made before that do not matter. The drain
    // below then runs what still waits on the main queue, and a late delivery would raise the
    // count.
    const auto heardBeforeStop = listener->calls.size();
    for (int attempt = 0; attempt < 5; ++attempt) source->push(picture);
    drain();
    EXPECT_EQ(listener->calls.size(), heardBeforeStop);

    // A second session cannot run on the same camera while the first runs.
    session->startRunning();
    ASSERT_TRUE(session->isRunning());
    auto other = CaptureSession::make();
    // Made from the same source object, so both sessions compete for one camera. The refusal shows
    // only in isRunning, as startRunning returns nothing to check.
    other->addInput(*CaptureDeviceInput::make(source));
    other->startRunning();
    EXPECT_FALSE(other->isRunning());
    session->stopRunning();

    // Started on a global queue, the start returns once pictures flow.
    std::atomic<bool> started{false};
    // The block holds its own reference to the session, while the flag is shared by reference and
    // has to outlive it.
    core::DispatchQueue::global().async([s = session, &started] {
        s->startRunning();
        started = true;
    });
    // Off the main thread the start waits for a picture, so pictures are pushed while it waits. On
    // the main thread, in startScanner, it came back without any.
    for (int i = 0; i < 200 && !started; ++i) {
        source->push(picture);
        waitUntil([&] { return started.load(); }, 0.02);
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(session->isRunning());
    ASSERT_TRUE(pushUntilTold(picture)); // restarted sessions deliver again
    EXPECT_EQ(listener->calls.back(), std::vector<std::string>{"cs_qr_session"});

    // A delegate may stop the session from its own callback.
    struct Stopper final : media::CaptureMetadataOutputObjectsDelegate {
        // Takes the listener's place as delegate. The session is stopped while it is still
        // delivering, which must neither deadlock nor let a second call through.
        std::shared_ptr<CaptureSession> session;
        int calls = 0;
        void metadataOutput(CaptureMetadataOutput&, const std::vector<std::shared_ptr<MetadataObject>>&) override {
            ++calls;
            session->stopRunning();
        }
    };
    auto stopper = std::make_shared<Stopper>();
    stopper->session = session;
    output->setMetadataObjectsDelegate(stopper, core::DispatchQueue::main());
    for (int i = 0; i < 100 && stopper->calls == 0; ++i) {
        source->push(picture);
        waitUntil([&] { return stopper->calls > 0; }, 0.1);
    }
    // Several pushes may have been made before the first call; stopping inside it must keep the
    // others from being told.
    EXPECT_EQ(stopper->calls, 1);
    EXPECT_FALSE(session->isRunning());
    // Lets go of the session, so that delegate and session cannot keep each other alive.
    stopper->session.reset();
}

TEST_F(QRCaptureTest, InputsPresetsAndAccess) {
    // No camera at all.
    CaptureDevice::installTestVideoSource(nullptr);
    // On a machine with a camera of its own the default device may be that one, so this part is
    // checked only where there is none.
    if (!std::filesystem::exists("/dev/video0")) {
        EXPECT_EQ(CaptureDevice::defaultDevice(MediaType::Video), nullptr);
        EXPECT_FALSE(CaptureDeviceInput::make(nullptr));
    }
    CaptureDevice::installTestVideoSource(source);

    // Denied and restricted access: no input.
    for (auto status : {media::AuthorizationStatus::Denied, media::AuthorizationStatus::Restricted,
                        media::AuthorizationStatus::NotDetermined}) {
        CaptureDevice::setAuthorizationOverride(MediaType::Video, status);
        // Not yet being asked counts like a refusal: an input is made only with access granted.
        EXPECT_FALSE(CaptureDeviceInput::make(source));
    }
    CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Authorized);

    // A camera that takes no more than 640 × 480: high is refused, medium taken.
    source->setLargestFormat({640, 480, 30});
    auto limited = CaptureSession::make();
    limited->addInput(*CaptureDeviceInput::make(source));
    EXPECT_FALSE(limited->canSetSessionPreset(CaptureSession::Preset::High));
    EXPECT_TRUE(limited->canSetSessionPreset(CaptureSession::Preset::Medium));
    limited->setSessionPreset(CaptureSession::Preset::Medium);
    EXPECT_EQ(limited->sessionPreset(), CaptureSession::Preset::Medium);
    EXPECT_FALSE(limited->canAddInput(*CaptureDeviceInput::make(source))); // one camera a session

    // One metadata output a session; types only once a camera is in.
    auto bare = CaptureSession::make();
    auto metadata = CaptureMetadataOutput::make();
    EXPECT_TRUE(metadata->availableMetadataObjectTypes().empty());
    bare->addOutput(metadata);
    EXPECT_TRUE(metadata->availableMetadataObjectTypes().empty());
    metadata->setMetadataObjectTypes({MetadataObjectType::QRCode});
    // Types set before a camera is in are dropped, not kept for later.
    EXPECT_TRUE(metadata->metadataObjectTypes().empty());
    bare->addInput(*CaptureDeviceInput::make(source));
    EXPECT_EQ(metadata->availableMetadataObjectTypes(), std::vector{MetadataObjectType::QRCode});
    EXPECT_FALSE(bare->canAddOutput(CaptureMetadataOutput::make()));
    // This session has no output of its own yet, so the refusal comes from the output already
    // belonging to the other one.
    EXPECT_FALSE(limited->canAddOutput(metadata)); // already in a session
    // Without an input nothing starts.
    auto empty = CaptureSession::make();
    empty->startRunning();
    EXPECT_FALSE(empty->isRunning());
}

TEST_F(QRCaptureTest, ImageFileCameraShowsAPictureFileAndFollowsItsChanges) {
    auto writeCode = [&](const std::filesystem::path& file, const std::string& text) {
        auto picture = whitePicture(400, 400);
        drawCode(*picture, text, 50, 50, 300);
        const auto png = ui::Image::fromPixels(picture->pixels())->pngData();
        // The stream is a temporary and closes at the end of the statement, so the file is whole
        // before the camera can read it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    };
    const auto file = home.path() / "code.png";
    writeCode(file, "cs_qr_first");
    // With the test source gone, the default device is chosen by the path in the user defaults.
    CaptureDevice::installTestVideoSource(nullptr);
    core::UserDefaults::standard().setString(CaptureDevice::imageFileCameraKey, file.string());
    auto camera = CaptureDevice::defaultDevice(MediaType::Video);
    ASSERT_TRUE(std::dynamic_pointer_cast<media::ImageFileCamera>(camera));
    startScanner();

    // Nobody pushes pictures here: the camera shows its file as the manual clock moves. Each step
    // moves it by 0.1 seconds and then leaves up to 0.05 for the picture to be read and told.
    auto advanceUntilTold = [&] {
        const auto before = listener->calls.size();
        for (int step = 0; step < 100 && listener->calls.size() == before; ++step) {
            advance(0.1);
            waitUntil([&] { return listener->calls.size() > before; }, 0.05);
        }
        return listener->calls.size() > before;
    };
    ASSERT_TRUE(advanceUntilTold());
    EXPECT_EQ(listener->calls.back(), std::vector<std::string>{"cs_qr_first"});

    writeCode(file, "cs_qr_second_code");
    // Two writes in quick succession can get the same modification time on a coarse file system;
    // moving it on by 2 seconds makes the change certain to show.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    // Calls with the old code may still arrive first, so up to 20 are taken before the new one is
    // required.
    for (int i = 0; i < 20 && listener->calls.back() != std::vector<std::string>{"cs_qr_second_code"}; ++i)
        ASSERT_TRUE(advanceUntilTold());
    EXPECT_EQ(listener->calls.back(), std::vector<std::string>{"cs_qr_second_code"});
    session->stopRunning();

    // A folder: its pictures take turns.
    const auto folder = home.path() / "codes";
    std::filesystem::create_directories(folder);
    writeCode(folder / "a.png", "cs_qr_folder_a");
    writeCode(folder / "b.png", "cs_qr_folder_b");
    // A file that is no picture must not disturb the turns of the others.
    std::ofstream(folder / "notes.txt") << "not a picture";
    core::UserDefaults::standard().setString(CaptureDevice::imageFileCameraKey, folder.string());
    startScanner();
    std::set<std::string> seen;
    // Which picture comes first is left open; both have to turn up within 20 calls.
    for (int i = 0; i < 20 && seen.size() < 2; ++i) {
        ASSERT_TRUE(advanceUntilTold());
        seen.insert(listener->calls.back().at(0));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"cs_qr_folder_a", "cs_qr_folder_b"}));
    session->stopRunning();
    // Removed so that a later default device is not taken from this test's folder.
    core::UserDefaults::standard().removeObject(CaptureDevice::imageFileCameraKey);
}

TEST_F(QRCaptureTest, PreviewLayerShowsTheLatestPictureBelowTheViews) {
    testsupport::ScreenHarness harness({160, 120});
    CaptureDevice::setAuthorizationOverride(MediaType::Video, media::AuthorizationStatus::Authorized);
    auto previewSession = CaptureSession::make();
    previewSession->addInput(*CaptureDeviceInput::make(source));
    auto root = std::make_shared<ui::View>();
    // Covers rows 100 to 119 of the window, leaving the rest to the preview.
    auto label = std::make_shared<ui::View>(core::Rect{0, 100, 160, 20});
    label->setBackgroundColor(ui::Color::white());
    root->addSubview(label);
    harness.show(root);
    auto preview = media::CaptureVideoPreviewLayer::make(previewSession);
    preview->setVideoGravity(media::VideoGravity::ResizeAspectFill);
    preview->setFrame(root->bounds());
    // Index 0 puts the preview beneath the view's layer; added on top it would hide the view.
    root->layer().insertSublayer(preview, 0);

    auto before = ui::renderPixels(harness.window(), 1);
    EXPECT_EQ(before.pixel(80, 40), (ui::PixelBuffer::Rgba{0, 0, 0, 255})); // black before the first picture

    previewSession->startRunning();
    // The picture has the size of the layer, so it is shown pixel for pixel and its number, 77,
    // can be read back from the snapshot.
    source->push(media::TestPattern::frame(160, 120, 77));
    harness.drain();
    auto after = harness.snapshot("media/capture-preview.png", 1);
    ASSERT_TRUE(after);
    EXPECT_EQ(media::TestPattern::frameNumber(*after), 77u);
    EXPECT_EQ(after->pixel(80, 110), (ui::PixelBuffer::Rgba{255, 255, 255, 255})); // the view above it
    previewSession->stopRunning();
}

} // namespace
