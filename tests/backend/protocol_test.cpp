#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/backend/png_picture.h"
#include "tests/support/child_process.h"
#include "tests/support/program_runner.h"
#include "tests/support/test_helpers.h"

// The back end seen from outside: started headless as the program starts it, fed request
// lines, its replies read back.

namespace {

using test_helpers::readFile;
using test_helpers::writeFile;

const int TIMEOUT_MS = 20000;

class Protocol : public ::testing::Test {
  protected:
    std::unique_ptr<ChildProcess> start(const std::string& extraOptions = "") {
        ChildProcess::Options options;
        options.folder = dir;
        options.javaOptions = "-Dpym.headless=true " + extraOptions;
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{"java", "-jar", harness::backEndJar(), "Probe"}, options);
    }

    test_helpers::TempFolder temp{"pym-test"};
    std::string dir = temp.path.string();
};

// Lets the back end itself wait for the time (a pause it answers when done) and returns the
// events it wrote meanwhile, unasked: the test waits for the answer, not for a clock of its own.
std::vector<std::string> eventsDuringAPause(ChildProcess& p, int ms) {
    std::vector<std::string> events;
    p.send("GTimer.pause(" + std::to_string(ms) + ")");
    EXPECT_EQ(p.awaitResult(TIMEOUT_MS, &events), "ok");
    return events;
}

struct Size {
    double width = -1;
    double height = -1;
};

// Reads "GDimension(w, h)"; a reply of another form fails the test.
Size parseSize(const std::string& reply) {
    static const std::regex form(R"(GDimension\((-?[0-9.]+), (-?[0-9.]+)\))");
    std::smatch m;
    Size s;
    EXPECT_TRUE(std::regex_match(reply, m, form)) << reply;
    if (m.size() == 3) {
        s.width = std::stod(m[1]);
        s.height = std::stod(m[2]);
    }
    return s;
}

bool isNumber(const std::string& text) {
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
    return std::regex_match(text, number);
}

// Width of the text (written in quoted form) in the given font, as the back end measures it.
double labelWidth(ChildProcess& p, const std::string& quotedText, const std::string& font) {
    p.send("GLabel.create(\"m\", \"" + quotedText + "\")");
    p.send("GLabel.setFont(\"m\", \"" + font + "\")");
    p.send("GLabel.getGLabelSize(\"m\")");
    double w = parseSize(p.awaitResult(TIMEOUT_MS)).width;
    p.send("GObject.delete(\"m\")");
    return w;
}

TEST_F(Protocol, CourierLabelsAreMonospacedAndDialogIsNot) {
    auto p = start();
    for (const char* font : {"Courier-PLAIN-12", "Courier-BOLD-12"}) {
        SCOPED_TRACE(font);
        double i = labelWidth(*p, "i", font);
        double w = labelWidth(*p, "W", font);
        EXPECT_GT(i, 0);
        EXPECT_EQ(i, w);
        EXPECT_EQ(labelWidth(*p, "iiiiiiiiii", font), 10 * i);
        EXPECT_EQ(labelWidth(*p, "", font), 0);
    }
    EXPECT_LT(labelWidth(*p, "iiii", "Dialog-13"), labelWidth(*p, "WWWW", "Dialog-13"));

    // A new label has the default font until told otherwise, and the metrics are positive.
    p->send("GLabel.create(\"l\", \"Cellvane\")");
    p->send("GLabel.getGLabelSize(\"l\")");
    Size dialog = parseSize(p->awaitResult(TIMEOUT_MS));
    p->send("GLabel.setFont(\"l\", \"Dialog-13\")");
    p->send("GLabel.getGLabelSize(\"l\")");
    Size same = parseSize(p->awaitResult(TIMEOUT_MS));
    EXPECT_EQ(dialog.width, same.width);
    EXPECT_GT(dialog.height, 0);
    p->send("GLabel.setFont(\"l\", \"Courier-PLAIN-12\")");
    p->send("GLabel.getFontAscent(\"l\")");
    std::string ascent = p->awaitResult(TIMEOUT_MS);
    p->send("GLabel.getFontDescent(\"l\")");
    std::string descent = p->awaitResult(TIMEOUT_MS);
    ASSERT_TRUE(isNumber(ascent)) << ascent;
    ASSERT_TRUE(isNumber(descent)) << descent;
    EXPECT_GT(std::stod(ascent), 0);
    EXPECT_GE(std::stod(descent), 0);
    p->send("GLabel.getGLabelSize(\"l\")");
    EXPECT_EQ(parseSize(p->awaitResult(TIMEOUT_MS)).height,
              std::stod(ascent) + std::stod(descent));
}

TEST_F(Protocol, TextBytesAreShownAsUtf8ElseLatin1WithTheEllipsisByte) {
    struct Case {
        const char* quoted;
        int characters;
    };
    const Case cases[] = {
        {"abc", 3},
        {"\\303\\251", 1},          // é in UTF-8
        {"\\351", 1},               // é as a Latin-1 byte
        {"\\311", 1},               // the ellipsis byte alone
        {"abcdefghijkl\\311", 13},  // a shortened cell text
        {"\\311\\200", 1},          // 0xC9 starting a valid UTF-8 sequence
        {"\\342\\200\\246", 1},     // … in UTF-8
        {"\\342\\200", 2},          // a cut-off sequence: two Latin-1 characters
        {"\\342\\202\\254x", 2},  // € and x
    };
    auto p = start();
    double one = labelWidth(*p, "x", "Courier-PLAIN-12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(labelWidth(*p, c.quoted, "Courier-PLAIN-12"), c.characters * one);
    }
}

TEST_F(Protocol, QuotedTextsAreDecodedIntoTheConsoleTranscript) {
    struct Case {
        const char* quoted;
        const char* shown;
    };
    const Case cases[] = {
        {"say \\42hi\\42", "say \"hi\""},
        {"back\\\\slash", "back\\slash"},
        {"tab\\tend", "tab\tend"},
        {"two\\nlines", "two\nlines"},
        {"\\101\\102C", "ABC"},
        {"\\1012", "A2"},
        {"caf\\303\\251 \\351t\\311", "caf\xC3\xA9 \xC3\xA9t\xE2\x80\xA6"},
        {"", ""},
    };
    std::string transcript = dir + "/transcript.txt";
    auto p = start("-Dpym.transcript=" + transcript);
    std::string expected;
    for (const Case& c : cases) {
        p->send(std::string("PYMConsole.print(\"") + c.quoted + "\")");
        p->send("PYMConsole.println()");
        expected += std::string(c.shown) + "\n";
    }
    p->send("GWindow.exitGraphics()");
    EXPECT_EQ(p->waitExit(TIMEOUT_MS), 0);
    EXPECT_EQ(readFile(transcript), expected);
}

TEST_F(Protocol, PauseShowsItsTimeThenAnswersOk) {
    auto p = start();
    p->send("GTimer.pause(0)");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "ok");
    for (int ms : {10, 150}) {
        SCOPED_TRACE(ms);
        auto begin = std::chrono::steady_clock::now();
        p->send("GTimer.pause(" + std::to_string(ms) + ")");
        EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "ok");
        auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), ms);
    }
}

TEST_F(Protocol, ScriptedLinesAnswerGetLineThenTheLastWindowCloses) {
    std::string script = dir + "/script.txt";
    std::string transcript = dir + "/transcript.txt";
    writeFile(script, "first\r\ns\xC3\xA9 cond\n\nlast");
    auto p = start("-Dpym.script=" + script + " -Dpym.transcript=" + transcript);
    std::vector<std::string> typed;
    for (int i = 0; i < 4; i++) {
        p->send("PYMConsole.print(\"> \")");
        p->send("PYMConsole.getLine()");
        typed.push_back(p->awaitResult(TIMEOUT_MS));
    }
    EXPECT_EQ(typed, (std::vector<std::string>{"first", "s\xC3\xA9 cond", "", "last"}));

    // Script used up: the next read finds the user gone, as if the last window were closed.
    p->send("PYMConsole.print(\"> \")");
    p->send("PYMConsole.getLine()");
    std::vector<std::string> events;
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS, &events), "<no result>");
    EXPECT_EQ(events, std::vector<std::string>{"lastWindowClosed()"});
    EXPECT_EQ(p->waitExit(TIMEOUT_MS), 0);
    EXPECT_EQ(readFile(transcript), "> first\n> s\xC3\xA9 cond\n> \n> last\n> ");
}

TEST_F(Protocol, TimerTicksAreHeldUntilTheProgramAsks) {
    auto p = start();
    p->send("GTimer.create(\"0x7f01\", 20)");
    p->send("GTimer.startTimer(\"0x7f01\")");
    // The timer ticks while the back end pauses; no event line comes before the program asks.
    std::vector<std::string> events;
    p->send("GTimer.pause(200)");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS, &events), "ok");
    EXPECT_TRUE(events.empty()) << events.front();

    p->send("GEvent.getNextEvent()");
    p->awaitResult(TIMEOUT_MS, &events);
    ASSERT_GE(events.size(), 3u);
    std::regex tick(R"re(timerTicked\("0x7f01", [0-9]+\))re");
    for (const std::string& e : events) {
        EXPECT_TRUE(std::regex_match(e, tick)) << e;
    }
    p->send("GTimer.deleteTimer(\"0x7f01\")");
}

TEST_F(Protocol, NoTickOfAStoppedTimerIsSent) {
    auto p = start();
    // A fast timer, stopped again and again: neither a tick held before the stop nor one the
    // clock had begun while it stopped is sent once the stop is done.
    p->send("GTimer.create(\"fast\", 1)");
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        p->send("GTimer.startTimer(\"fast\")");
        p->send("GTimer.pause(5)");
        ASSERT_EQ(p->awaitResult(TIMEOUT_MS), "ok");
        p->send("GTimer.stopTimer(\"fast\")");
        std::vector<std::string> events;
        p->send("GEvent.getNextEvent()");
        EXPECT_EQ(p->awaitResult(TIMEOUT_MS, &events), "");
        EXPECT_TRUE(events.empty()) << events.front();
    }

    // Nor later: while another timer ticks three times, each tick waited for, only its own
    // ticks come.
    p->send("GTimer.create(\"slow\", 20)");
    p->send("GTimer.startTimer(\"slow\")");
    size_t ticks = 0;
    while (ticks < 3) {
        std::vector<std::string> events;
        p->send("GEvent.waitForEvent()");
        ASSERT_EQ(p->awaitResult(TIMEOUT_MS, &events), "");
        for (const std::string& e : events) {
            EXPECT_EQ(e.rfind("timerTicked(\"slow\", ", 0), 0u) << e;
        }
        ticks += events.size();
    }
    p->send("GTimer.deleteTimer(\"slow\")");
    p->send("GTimer.deleteTimer(\"fast\")");
}

TEST_F(Protocol, HeldEventsAreBounded) {
    auto p = start();
    p->send("GTimer.create(\"fast\", 1)");
    p->send("GTimer.startTimer(\"fast\")");
    p->send("GWindow.getScreenWidth()");
    ASSERT_TRUE(isNumber(p->awaitResult(TIMEOUT_MS)));
    // A tick a millisecond fills the queue in about a second; on a busy machine it may take
    // longer, so the queue is taken until it comes full (and never fuller), for a minute at most.
    size_t most = 0;
    for (int round = 0; round < 40 && most < 1000; round++) {
        eventsDuringAPause(*p, 1500);
        std::vector<std::string> events;
        p->send("GEvent.getNextEvent()");
        p->awaitResult(TIMEOUT_MS, &events);
        EXPECT_LE(events.size(), 1000u);
        most = std::max(most, events.size());
    }
    EXPECT_EQ(most, 1000u);
}

TEST_F(Protocol, EveryWaitingRequestIsAnsweredOnceEvenWhenMalformed) {
    struct Case {
        const char* line;
        const char* replyHolds;  // empty: the line is not a waiting request, no reply at all
    };
    const Case cases[] = {
        {"GTimer.pause()", "GTimer.pause"},
        {"GTimer.pause(\"x\")", "number"},
        {"GTimer.pause(10, 20)", "too many"},
        {"GTimer.pause", "("},
        {"GLabel.getGLabelSize(\"0xnone\")", "0xnone"},
        {"GLabel.getGLabelSize(", "GLabel.getGLabelSize"},
        {"GLabel.getFontAscent(0x1)", "quote"},
        {"GEvent.getNextEvent(1)", "GEvent.getNextEvent"},
        {"Sound.create(\"s\", \"/no/such/sound.wav\")", "sound.wav"},
        {"GImage.create(\"i\", \"/no/such/picture.png\")", "picture.png"},
        // A raw text is not escaped: a double quote inside the last one is part of it.
        {"Sound.create(\"s\", \"/no/such/a\"b.wav\")", "/no/such/a\"b.wav"},
        {"PYMConsole.getLine(\"x\")", "PYMConsole.getLine"},
        {"GCheckBox.isSelected(\"0xnone\")", "0xnone"},
        {"garbage", ""},
        {"", ""},
        {"Foo.bar()", ""},
        {"GRect.create(\"r\", x, 3)", ""},
        {"GWindow.draw(\"0xnone\", \"0xnone\")", ""},
    };
    auto p = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        p->send(c.line);
        p->send("GWindow.getScreenWidth()");
        std::string first = p->awaitResult(TIMEOUT_MS);
        if (*c.replyHolds == '\0') {
            EXPECT_TRUE(isNumber(first)) << first;
            continue;
        }
        EXPECT_NE(first.find(c.replyHolds), std::string::npos) << first;
        EXPECT_NE(first, "ok");
        std::string second = p->awaitResult(TIMEOUT_MS);
        EXPECT_TRUE(isNumber(second)) << second;
    }
}

TEST_F(Protocol, EndsOnExitGraphicsAndOnTheEndOfItsInput) {
    {
        auto p = start();
        p->send("GWindow.getScreenHeight()");
        EXPECT_TRUE(isNumber(p->awaitResult(TIMEOUT_MS)));
        p->send("GWindow.exitGraphics()");
        EXPECT_EQ(p->waitExit(TIMEOUT_MS), 0);
    }
    {
        auto p = start();
        p->closeInput();
        EXPECT_EQ(p->waitExit(TIMEOUT_MS), 0);
    }
    {
        // Even while it waits for an event that nothing will make.
        auto p = start();
        p->send("GEvent.waitForEvent()");
        ASSERT_TRUE(p->waitUntilInputRead(TIMEOUT_MS));
        p->closeInput();
        EXPECT_EQ(p->waitExit(TIMEOUT_MS), 0);
    }
}

bool writePng(const std::string& file, int width, int height, uint32_t color) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; i++) {
        rgb.push_back(static_cast<uint8_t>(color >> 16));
        rgb.push_back(static_cast<uint8_t>(color >> 8));
        rgb.push_back(static_cast<uint8_t>(color));
    }
    return png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

TEST_F(Protocol, SnapshotsShowEachWindowsPictureAndTopCompound) {
    std::string shots = dir + "/shots";
    ASSERT_TRUE(writePng(dir + "/green.png", 6, 4, 0x00FF00));
    auto p = start("-Dpym.snapshot=" + shots);
    p->send("GCompound.create(\"top1\")");
    p->send("GWindow.create(\"w1\", 40, 30, \"top1\")");
    p->send("GCompound.create(\"top2\")");
    p->send("GWindow.create(\"w2\", 20, 10, \"top2\")");
    // Drawn once onto the picture of window 1.
    p->send("GRect.create(\"r\", 10, 10)");
    p->send("GObject.setLocation(\"r\", 5, 5)");
    p->send("GObject.setFilled(\"r\", true)");
    p->send("GObject.setFillColor(\"r\", \"#FF0000\")");
    p->send("GWindow.draw(\"w1\", \"r\")");
    p->send("GObject.delete(\"r\")");
    // An image, loaded from a file and drawn.
    p->send("GImage.create(\"img\", \"green.png\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "GDimension(6, 4)");
    p->send("GObject.setLocation(\"img\", 30, 20)");
    p->send("GWindow.draw(\"w1\", \"img\")");
    // Held by the top compound of window 2, painted over its picture.
    p->send("GRect.create(\"b\", 4, 4)");
    p->send("GObject.setColor(\"b\", \"Blue\")");
    p->send("GObject.setFilled(\"b\", true)");
    p->send("GCompound.add(\"top2\", \"b\")");
    p->send("GWindow.exitGraphics()");
    ASSERT_EQ(p->waitExit(TIMEOUT_MS), 0);

    PngPicture one;
    ASSERT_TRUE(one.load(shots + "/window-1.png"));
    EXPECT_EQ(one.width, 40);
    EXPECT_EQ(one.height, 30);
    EXPECT_EQ(one.at(10, 10), 0xFF0000u);  // fill
    EXPECT_EQ(one.at(5, 5), 0x000000u);    // outline in the default colour
    EXPECT_EQ(one.at(2, 2), 0xFFFFFFu);
    EXPECT_EQ(one.at(32, 22), 0x00FF00u);

    PngPicture two;
    ASSERT_TRUE(two.load(shots + "/window-2.png"));
    EXPECT_EQ(two.width, 20);
    EXPECT_EQ(two.height, 10);
    EXPECT_EQ(two.at(2, 2), 0x0000FFu);
    EXPECT_EQ(two.at(10, 5), 0xFFFFFFu);
}

// Without a screen the back end may paint drawn shapes later, in one go; the pictures must
// not show it: a shape changed after its draw stays as it was drawn, a clear drops what came
// before it, and thousands of shapes all reach the picture in their order.
TEST_F(Protocol, SnapshotsShowShapesAsTheyWereDrawn) {
    std::string shots = dir + "/shots";
    auto p = start("-Dpym.snapshot=" + shots);
    p->send("GCompound.create(\"top1\")");
    p->send("GWindow.create(\"w1\", 40, 20, \"top1\")");
    p->send("GRect.create(\"r\", 10, 10)");
    p->send("GObject.setLocation(\"r\", 5, 5)");
    p->send("GObject.setFilled(\"r\", true)");
    p->send("GObject.setFillColor(\"r\", \"#FF0000\")");
    p->send("GWindow.draw(\"w1\", \"r\")");
    p->send("GObject.setFillColor(\"r\", \"#0000FF\")");
    p->send("GObject.setLocation(\"r\", 25, 5)");

    p->send("GCompound.create(\"top2\")");
    p->send("GWindow.create(\"w2\", 40, 20, \"top2\")");
    p->send("GRect.create(\"q\", 10, 10)");
    p->send("GObject.setFilled(\"q\", true)");
    p->send("GObject.setFillColor(\"q\", \"#FF0000\")");
    p->send("GWindow.draw(\"w2\", \"q\")");
    p->send("GWindow.clear(\"w2\")");
    p->send("GObject.setLocation(\"q\", 20, 0)");
    p->send("GObject.setFillColor(\"q\", \"#00FF00\")");
    p->send("GWindow.draw(\"w2\", \"q\")");

    // 5,000 one-pixel squares, more than are ever held at once, all from one shape that is
    // moved and recoloured between its draws: each pixel in the colour it was drawn with.
    p->send("GCompound.create(\"top3\")");
    p->send("GWindow.create(\"w3\", 100, 50, \"top3\")");
    p->send("GRect.create(\"d\", 0, 0)");
    p->send("GObject.setFilled(\"d\", true)");
    for (int y = 0; y < 50; y++) {
        for (int x = 0; x < 100; x++) {
            p->send("GObject.setLocation(\"d\", " + std::to_string(x) + ", " + std::to_string(y) + ")");
            const char* colour = (x + y) % 2 == 0 ? "#FF0000" : "#0000FF";
            p->send(std::string("GObject.setColor(\"d\", \"") + colour + "\")");
            p->send("GWindow.draw(\"w3\", \"d\")");
        }
    }
    p->send("GWindow.exitGraphics()");
    ASSERT_EQ(p->waitExit(TIMEOUT_MS), 0);

    PngPicture one;
    ASSERT_TRUE(one.load(shots + "/window-1.png"));
    EXPECT_EQ(one.at(10, 10), 0xFF0000u);
    EXPECT_EQ(one.at(30, 10), 0xFFFFFFu);

    PngPicture two;
    ASSERT_TRUE(two.load(shots + "/window-2.png"));
    EXPECT_EQ(two.at(5, 5), 0xFFFFFFu);
    EXPECT_EQ(two.at(25, 5), 0x00FF00u);

    PngPicture three;
    ASSERT_TRUE(three.load(shots + "/window-3.png"));
    int wrong = 0;
    for (int y = 0; y < 50; y++) {
        for (int x = 0; x < 100; x++) {
            uint32_t expected = (x + y) % 2 == 0 ? 0xFF0000u : 0x0000FFu;
            if (three.at(x, y) != expected)
                wrong++;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Protocol, InteractorsKeepTheirState) {
    auto p = start();
    p->send("GCheckBox.create(\"c\", \"Show grid\")");
    p->send("GCheckBox.isSelected(\"c\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "false");
    p->send("GCheckBox.setSelected(\"c\", true)");
    p->send("GCheckBox.isSelected(\"c\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "true");

    p->send("GSlider.create(\"s\", 0, 100, 40)");
    p->send("GSlider.getValue(\"s\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "40");
    p->send("GSlider.setValue(\"s\", 75)");
    p->send("GSlider.getValue(\"s\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "75");

    p->send("GTextField.create(\"t\", 10)");
    p->send("GTextField.setText(\"t\", \"a \\42b\\42 \\303\\251\")");
    p->send("GTextField.getText(\"t\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "a \"b\" \xC3\xA9");

    p->send("GChooser.create(\"h\")");
    p->send("GChooser.addItem(\"h\", \"sum\")");
    p->send("GChooser.addItem(\"h\", \"mean\")");
    p->send("GChooser.getSelectedItem(\"h\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "sum");
    p->send("GChooser.setSelectedItem(\"h\", \"mean\")");
    p->send("GChooser.getSelectedItem(\"h\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "mean");

    p->send("GButton.create(\"b\", \"Recalculate\")");
    p->send("GInteractor.getSize(\"b\")");
    Size button = parseSize(p->awaitResult(TIMEOUT_MS));
    EXPECT_GT(button.width, 0);
    EXPECT_GT(button.height, 0);

    // Changes made by the program are not user actions: no events are held for them.
    std::vector<std::string> events;
    p->send("GEvent.getNextEvent()");
    p->awaitResult(TIMEOUT_MS, &events);
    EXPECT_TRUE(events.empty()) << events.front();
}

// A short silent sound: 16-bit mono PCM at 8000 Hz.
std::string wavFile(int samples) {
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; i++) {
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
        return s;
    };
    uint32_t data = static_cast<uint32_t>(samples) * 2;
    return "RIFF" + le(36 + data, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) +
           std::string(data, '\0');
}

TEST_F(Protocol, SoundsLoadFromAudioFilesAndTheFileDialogChoosesNothingHeadless) {
    writeFile(dir + "/beep.wav", wavFile(800));
    writeFile(dir + "/not-a-sound.wav", "plain text, not audio\n");
    auto p = start();
    p->send("Sound.create(\"s1\", \"beep.wav\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "ok");
    p->send("Sound.create(\"s2\", \"not-a-sound.wav\")");
    std::string refused = p->awaitResult(TIMEOUT_MS);
    EXPECT_NE(refused, "ok");
    EXPECT_NE(refused.find("not-a-sound.wav"), std::string::npos) << refused;
    // Playing needs an audio device; without one the request is only reported on stderr.
    p->send("Sound.play(\"s1\")");
    p->send("Sound.delete(\"s1\")");
    p->send("File.openFileDialog(\"Open a sheet\", \"load\", \"\")");
    EXPECT_EQ(p->awaitResult(TIMEOUT_MS), "");
    p->send("GWindow.exitGraphics()");
    EXPECT_EQ(p->waitExit(TIMEOUT_MS), 0);
}

}  // namespace
